/*
 * Declares a class derived from Base, compiled only while SHAPE is undefined.
 */
#ifndef SHAPE
class Shape : public Base {
public:
  virtual ~Shape() { delete this; }
  unsigned int my_class; /* one */ int x;
};
#endif
