// Small helpers shared by the math library's files; not for other modules.
#pragma once
#include "qMath/qMath.h"

void _qMthSetIdentity(Matrix34* m);
// out = a.b (a applied first), translation included; out may alias either.
void _qMthProduct(const Matrix34& a, const Matrix34& b, Matrix34* out);
