// scripts/OnTime.h - "on time HH:MM background VALUE" statements.
#pragma once

class StringTable;

// Ends the first word of the text in place (at a blank, TAB, CR or LF) and gives the start of
// the next word behind white space; none when the text does not begin with a word.
char* cutFirstWord(char* text);

// The value of the statement whose time lies closest before hour:minute, copied into value
// (empty when none is taken). Statements are the "on" texts without the leading "on ". Wrong
// forms are logged ("config: wrong syntax: on %s", "config: wrong syntax: on time %s",
// "config: wrong on syntax: %s").
void pickOnTimeValue(const StringTable* statements, int hour, int minute, char* value, int size);

class View;
// At start-up: when the configuration holds an "on time" statement, the view scans them at
// once and then every 10 s (timer 7). True when the timer was armed.
bool startOnTimeStatements(View* view);
