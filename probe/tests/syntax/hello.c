#include <stdio.h>
/* Prints a greeting;
   the comment runs
   over three lines */
int main(void) {
  char c = 'x'; // a char
  return printf("hi /* not */\n");
}
