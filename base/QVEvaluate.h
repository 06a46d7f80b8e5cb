// The arithmetic expression evaluator behind numeric text fields: numbers,
// the constant PI, + - * / % ^, brackets and a few functions.
#ifndef QV_EVALUATE_H
#define QV_EVALUATE_H

#include "SupportDefs.h"

// Computes the value of an expression such as "2*(3+4)" or "sin(PI/2)".
// Case and white space do not matter. Answers 0 and stores the value through
// result, or -1 when the expression is not valid or its value is not a
// finite number (result is left as it is).
// An empty expression answers 0 and stores 0. Safe to call from any thread.
int32 QV_Evaluate(const char* expression, double* result);

#endif
