// The global matrix stack and its transforms, points through the top, angles
// of matrices and the 3x4 inverse.
#include <cmath>
#include <cstring>
#include <utility>

#include "qError/qError.h"
#include "qMath/qMthInternal.h"

// Runs a global stack of transforms whose levels point at matrices owned by the callers, so a
// pushed matrix has to stay alive until its pop. Operations fetch their target through Top, which
// substitutes a scratch matrix at the base level or after a refused push. New transforms are
// applied before what the top already holds, so a hierarchy is built from parent to child. Each
// level's identity flag lets point transforms return early, and code that writes a matrix has to
// keep that flag in step. The camera-facing functions rebuild the top from the level below it.
QMatrixStack qMthStack = {0, 0, {{nullptr, 1}}};

namespace {

// Work that cannot go to a real level (level 0, refused pushes) goes here,
// so a hierarchy deeper than the stack degrades instead of writing into
// another user's matrix or past the levels.
Matrix34 scratch_matrix;
QMatrixStackLevel scratch_level = {&scratch_matrix, 1};

const Matrix34 kIdentity = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
                            {0.0f, 0.0f, 0.0f}};

// The level that operations act on.
QMatrixStackLevel* Top(const char* op) {
  // Tested first because a refused push leaves top where it was; the real top still belongs to the
  // caller outside that push.
  if (qMthStack.refused > 0) return &scratch_level;
  // The base level has a null matrix, so returning it would make callers write through null.
  if (qMthStack.top <= 0) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "%s on the matrix stack's base level", op);
    scratch_matrix = kIdentity;
    scratch_level.identity = 1;
    return &scratch_level;
  }
  return &qMthStack.levels[qMthStack.top];
}

// The level under the top, for the camera-facing transforms; null when it is
// the base (which counts as the identity).
const QMatrixStackLevel* Below() {
  // While pushes are refused the scratch matrix stands above the real top, which is therefore the
  // level below.
  if (qMthStack.refused > 0) return qMthStack.top > 0 ? &qMthStack.levels[qMthStack.top] : nullptr;
  return qMthStack.top > 1 ? &qMthStack.levels[qMthStack.top - 1] : nullptr;
}

// Starts work on a push that did not fit: a copy of the current top.
void Refuse(const char* why) {
  qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "qMthPush: %s (%d levels)", why,
             qMthStack.top + 1);
  // Only the first refusal copies the real top. Deeper ones share the scratch matrix and carry on
  // from what it holds.
  if (qMthStack.refused == 0) {
    const QMatrixStackLevel& top = qMthStack.levels[qMthStack.top];
    scratch_matrix = top.matrix ? *top.matrix : kIdentity;
  }
  scratch_level.identity = 0;
  ++qMthStack.refused;
}

bool Pushable(Matrix34* m) {
  // Once one push is refused, later ones are too, even with valid matrices. qMthPop undoes
  // refusals first, so a real level pushed in between would be popped out of order. The limit is
  // one less than the array size because pushing increments top before using it.
  if (qMthStack.refused > 0 || qMthStack.top >= QMTH_STACK_LEVELS - 1) {
    Refuse("stack overflow");
    return false;
  }
  if (!m) {
    Refuse("null matrix");
    return false;
  }
  return true;
}

// Rows a and b of m replaced by (c.a + s.b) and (-s.a + c.b).
void MixRows(Matrix34* m, int a, int b, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  for (int j = 0; j < 3; ++j) {
    // Both old values are read before either row is written, since each new row needs both.
    float ra = m->r[a][j], rb = m->r[b][j];
    m->r[a][j] = c * ra + s * rb;
    m->r[b][j] = -s * ra + c * rb;
  }
}

void Rotate(int a, int b, float angle, const char* op) {
  QMatrixStackLevel* top = Top(op);
  // Filling in the identity first gives the row mixing defined values to work on. The translation
  // is left alone, as the turn happens before it.
  if (top->identity) *top->matrix = kIdentity;
  top->identity = 0;
  MixRows(top->matrix, a, b, angle);
}

}  // namespace

void _qMthSetIdentity(Matrix34* m) { *m = kIdentity; }

void _qMthProduct(const Matrix34& a, const Matrix34& b, Matrix34* out) {
  Matrix34 p;
  for (int i = 0; i < 3; ++i) {
    // Rows of a are directions, so they are only turned by b, while a.t is a point and also picks
    // up b's translation.
    Vec3 row = qMthRotateVector(b, qMthMatrixRow(a, i));
    p.r[i][0] = row.x;
    p.r[i][1] = row.y;
    p.r[i][2] = row.z;
  }
  p.t = qMthTransformPoint(b, a.t);
  *out = p;
}

// ------------------------------------------------------------------ levels

void qMthPush(Matrix34* m) {
  // The matrix is used as it stands: nothing is initialised here, so the caller fills it
  // beforehand or loads it next.
  if (!Pushable(m)) return;
  QMatrixStackLevel& level = qMthStack.levels[++qMthStack.top];
  level.matrix = m;
  level.identity = 0;
}

void qMthPushCopy(Matrix34* m) {
  if (!Pushable(m)) return;
  const QMatrixStackLevel& prev = qMthStack.levels[qMthStack.top];
  *m = prev.matrix ? *prev.matrix : kIdentity;
  QMatrixStackLevel& level = qMthStack.levels[++qMthStack.top];
  level.matrix = m;
  // Inheriting the flag keeps the shortcut for copies of an identity level; over the base the copy
  // is the identity with its flag set.
  level.identity = prev.identity;
}

void qMthPop() {
  // Refusals are the most recent pushes, so they are undone before any real level is released.
  if (qMthStack.refused > 0) {
    --qMthStack.refused;
    return;
  }
  if (qMthStack.top <= 0) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "qMthPop: matrix stack underflow");
    return;
  }
  qMthStack.levels[qMthStack.top].matrix = nullptr;
  --qMthStack.top;
}

void qMthLoadIdentity() {
  QMatrixStackLevel* top = Top("qMthLoadIdentity");
  *top->matrix = kIdentity;
  top->identity = 1;
}

void qMthLoadMatrix(const Matrix34* m) {
  QMatrixStackLevel* top = Top("qMthLoadMatrix");
  *top->matrix = *m;
  top->identity = 0;
}

void qMthLoadRotation(const float r[9]) {
  QMatrixStackLevel* top = Top("qMthLoadRotation");
  // An identity top may hold anything in its translation.
  if (top->identity) *top->matrix = kIdentity;
  // Only the nine rotation values are replaced; a top that is not flagged identity keeps its
  // translation.
  std::memcpy(top->matrix->r, r, sizeof top->matrix->r);
  top->identity = 0;
}

void qMthGetTop(Matrix34* out) { *out = *Top("qMthGetTop")->matrix; }

Matrix34* qMthTopMatrix() {
  // The caller may write through the pointer; a stale identity flag would
  // make every later product and transform skip what it wrote.
  QMatrixStackLevel* top = Top("qMthTopMatrix");
  top->identity = 0;
  return top->matrix;
}

int qMthTopIsIdentity() {
  // The base answers directly, because going through Top would report an error for a plain query.
  if (qMthStack.refused == 0 && qMthStack.top <= 0) return 1;
  return Top("qMthTopIsIdentity")->identity;
}

void qMthMultiply(const Matrix34* m, int mode) {
  QMatrixStackLevel* top = Top("qMthMultiply");
  Matrix34* t = top->matrix;
  if (top->identity) {
    *t = *m;
  } else {
    // The product overwrites t, so its translation is saved first. With a top at (10, 0, 0) and no
    // turn, an m at (1, 0, 0) gives (11, 0, 0), which mode 2 puts back to (10, 0, 0).
    Vec3 keep = t->t;
    _qMthProduct(*m, *t, t);
    if (mode == 2) t->t = keep;
  }
  top->identity = 0;
}

void qMthScale(float sx, float sy, float sz) {
  QMatrixStackLevel* top = Top("qMthScale");
  if (top->identity) *top->matrix = kIdentity;
  top->identity = 0;
  const float k[3] = {sx, sy, sz};
  // Scaling whole rows stretches along the object's own axes and leaves the translation as it is.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) top->matrix->r[i][j] *= k[i];
}

void qMthTranslate(float x, float y, float z) {
  QMatrixStackLevel* top = Top("qMthTranslate");
  Matrix34* m = top->matrix;
  if (top->identity) {
    *m = kIdentity;
    m->t = {x, y, z};
  } else {
    // The offset is in the top's local axes. After a quarter turn about z from the identity, row 0
    // is (0, 1, 0), so translating by (1, 0, 0) moves along y.
    Vec3 d = qMthRotateVector(*m, {x, y, z});
    m->t = {m->t.x + d.x, m->t.y + d.y, m->t.z + d.z};
  }
  top->identity = 0;
}

void qMthRotateX(float a) { Rotate(1, 2, a, "qMthRotateX"); }

// Ry has rows (c, 0, -s), (0, 1, 0), (s, 0, c): rows 2 and 0 mix as z and x.
void qMthRotateY(float a) { Rotate(2, 0, a, "qMthRotateY"); }

void qMthRotateZ(float a) { Rotate(0, 1, a, "qMthRotateZ"); }

// Angles are in radians, and a point is rolled, then pitched, then turned by heading. On the stack
// the same matrix comes from qMthRotateY, qMthRotateX and qMthRotateZ in that order, as each call
// applies before the earlier ones.
void qMthMatrixFromAngles(Matrix34* out, float pitch, float heading, float roll) {
  float sp = std::sin(pitch), cp = std::cos(pitch);
  float sh = std::sin(heading), ch = std::cos(heading);
  float sr = std::sin(roll), cr = std::cos(roll);
  *out = {{{sr * sh * sp + cr * ch, sr * cp, sr * sp * ch - cr * sh},
           {cr * sh * sp - sr * ch, cr * cp, cr * sp * ch + sr * sh},
           {sh * cp, -sp, ch * cp}},
          {0.0f, 0.0f, 0.0f}};
}

void qMthRotateAngles(const Angles* a, const Vec3* position, const Vec3* scale) {
  Matrix34 m;
  qMthMatrixFromAngles(&m, a->x, a->y, a->z);
  // Scaling the rows before the position is set makes the order scale, turn, move, and then
  // whatever the top held.
  if (scale) {
    const float k[3] = {scale->x, scale->y, scale->z};
    for (int i = 0; i < 3; ++i)
      if (k[i] != 1.0f)
        for (int j = 0; j < 3; ++j) m.r[i][j] *= k[i];
  }
  if (position) m.t = *position;
  qMthMultiply(&m, 1);
}

// ------------------------------------------------------------------ points

void qMthRotatePoints(Vec3* pts, int count) {
  const QMatrixStackLevel* top = Top("qMthRotatePoints");
  if (top->identity) return;
  for (int i = 0; i < count; ++i) pts[i] = qMthRotateVector(*top->matrix, pts[i]);
}

void qMthRotatePointsInverse(Vec3* pts, int count) {
  const QMatrixStackLevel* top = Top("qMthRotatePointsInverse");
  if (top->identity) return;
  const Matrix34& m = *top->matrix;
  for (int i = 0; i < count; ++i) {
    // Steps over every second vector: a count of 3 turns pts[0], pts[2] and pts[4].
    Vec3& p = pts[2 * i];
    p = qMthRotateVectorInverse(m, p);
  }
}

void qMthRotatePointsTo(const Vec3* src, Vec3* dst, int count) {
  const QMatrixStackLevel* top = Top("qMthRotatePointsTo");
  // An identity top still has to copy, since dst is a separate output.
  for (int i = 0; i < count; ++i) dst[i] = top->identity ? src[i] : qMthRotateVector(*top->matrix, src[i]);
}

void qMthTransformPoints(Vec3* pts, int count) {
  const QMatrixStackLevel* top = Top("qMthTransformPoints");
  if (top->identity) return;
  for (int i = 0; i < count; ++i) pts[i] = qMthTransformPoint(*top->matrix, pts[i]);
}

void qMthTransformBox(const Matrix34* m, const float box[6], Vec3 out[8]) {
  // Corner order of the scene graph's boxes; indices into box[].
  static const int kCorner[8][3] = {{0, 1, 5}, {3, 1, 5}, {3, 1, 2}, {0, 1, 2},
                                    {0, 4, 5}, {3, 4, 5}, {3, 4, 2}, {0, 4, 2}};
  for (int i = 0; i < 8; ++i) {
    // Entries 0 to 2 of box are one corner and 3 to 5 the opposite one; out[0] comes from (box[0],
    // box[1], box[5]).
    Vec3 p = {box[kCorner[i][0]], box[kCorner[i][1]], box[kCorner[i][2]]};
    out[i] = qMthTransformPoint(*m, p);
  }
}

// ------------------------------------------------------ camera-facing tops

// top = below.x with below's translation when keep_below_t (else the product's).
static void SetTopAfterBelow(const Matrix34& x, bool keep_below_t, const char* op) {
  QMatrixStackLevel* top = Top(op);
  const QMatrixStackLevel* below = Below();
  if (!below || below->identity) {
    *top->matrix = x;
    if (keep_below_t) top->matrix->t = {0.0f, 0.0f, 0.0f};
  } else {
    // The product also swings below's translation through x: a half turn in heading takes (5, 0,
    // 0) to (-5, 0, 0). Putting the old translation back makes the object turn about its own
    // origin.
    _qMthProduct(*below->matrix, x, top->matrix);
    if (keep_below_t) top->matrix->t = below->matrix->t;
  }
  top->identity = 0;
}

// top = top.INV
static void TopThroughInverseCamera(const char* op) {
  QMatrixStackLevel* top = Top(op);
  // Needs a fully written top, which is why SetTopAfterBelow runs first.
  _qMthProduct(*top->matrix, qMthInverseCamera, top->matrix);
}

void qMthFaceCamera() { SetTopAfterBelow(qMthInverseCamera, false, "qMthFaceCamera"); }

void qMthFaceCameraYaw(float heading) {
  // The turn is measured from the object's own heading, the level below
  // (the freshly pushed top holds nothing yet).
  const QMatrixStackLevel* below = Below();
  float h0 = (!below || below->identity) ? 0.0f : qMthMatrixHeading(below->matrix);
  Matrix34 turn;
  // Only the difference is applied: an object at heading 0.5 asked to face 2.0 is turned by 1.5.
  qMthMatrixFromAngles(&turn, 0.0f, heading - h0, 0.0f);
  SetTopAfterBelow(turn, true, "qMthFaceCameraYaw");
  TopThroughInverseCamera("qMthFaceCameraYaw");
}

void qMthFaceCameraAxis() {
  const QMatrixStackLevel* below = Below();
  Angles obj = {0.0f, 0.0f, 0.0f};
  if (below && !below->identity) qMthMatrixToAngles(below->matrix, &obj);
  Matrix34 own = qMthCamera;  // rows 1 and 2 negated back: the camera's own matrix
  for (int i = 1; i < 3; ++i)
    for (int j = 0; j < 3; ++j) own.r[i][j] = -own.r[i][j];
  Angles cam;
  qMthMatrixToAngles(&own, &cam);
  Quaternion q_obj, q_cam, q;
  // Heading goes first here and pitch second, the reverse of qMthMatrixFromAngles.
  qMthQuatFromAngles(&q_obj, obj.y, obj.x, obj.z);
  qMthQuatFromAngles(&q_cam, cam.y, cam.x, cam.z);
  qMthQuatMultiplyConjugate(&q_cam, &q_obj, &q);
  Matrix34 turn;
  qMthQuatToMatrix(&q, &turn);
  turn.t = {0.0f, 0.0f, 0.0f};
  SetTopAfterBelow(turn, true, "qMthFaceCameraAxis");
  TopThroughInverseCamera("qMthFaceCameraAxis");
}

// ------------------------------------------------------ angles of matrices

float qMthMatrixHeading(const Matrix34* m) {
  // Both 0 at the poles, where atan2 of signed zeros would give +-pi.
  if (m->r[2][0] == 0.0f && m->r[2][2] == 0.0f) return 0.0f;
  // Row 2 is (sh * cp, -sp, ch * cp), so the common factor cp cancels as long as it is positive.
  return std::atan2(m->r[2][0], m->r[2][2]);
}

float qMthMatrixToAngles(const Matrix34* m, Angles* out) {
  const float(*R)[3] = m->r;
  float h = qMthMatrixHeading(m);
  // The square root is never negative, so pitch stays within a quarter turn either way.
  float p = std::atan2(-R[2][1], std::sqrt(R[2][0] * R[2][0] + R[2][2] * R[2][2]));
  float snh = std::sin(-h), csh = std::cos(-h);
  float snp = std::sin(-p), csp = std::cos(-p);
  // Row 0 is turned back through heading and pitch, which leaves the sine of roll for atan2 and
  // its cosine, without the sign, in w.
  float u = R[0][2] * csh - R[0][0] * snh;
  float v = R[0][1] * snp + csp * u;
  float w = R[0][2] * snh + R[0][0] * csh;
  float roll = std::atan2(R[0][1] * csp - snp * u, std::sqrt(w * w + v * v));
  // R[1][1] is cos(roll) * cos(pitch) and restores the lost sign. A roll of 2.5 first comes out as
  // about 0.64, and pi - 0.64 gives 2.5 again. Results therefore run from -pi/2 to 3pi/2.
  if (R[1][1] < 0.0f) roll = kQMthPi - roll;
  *out = {p, h, roll};
  return h;
}

// ------------------------------------------------------------------ inverse

int qMthInvertMatrix(const Matrix34* m, Matrix34* out, int with_translation) {
  float a[3][3], inv[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
  std::memcpy(a, m->r, sizeof a);
  for (int col = 0; col < 3; ++col) {
    // Taking the largest remaining entry limits rounding error and copes with a zero on the
    // diagonal.
    int pivot = col;
    for (int row = col + 1; row < 3; ++row)
      if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
    // An exact zero means the matrix has no inverse; out has not been written yet and keeps its
    // contents.
    if (a[pivot][col] == 0.0f) return 0;
    if (pivot != col)
      for (int j = 0; j < 3; ++j) {
        std::swap(a[col][j], a[pivot][j]);
        std::swap(inv[col][j], inv[pivot][j]);
      }
    float k = 1.0f / a[col][col];
    for (int j = 0; j < 3; ++j) {
      a[col][j] *= k;
      inv[col][j] *= k;
    }
    for (int row = 0; row < 3; ++row) {
      if (row == col) continue;
      // Read before the loop, which clears a[row][col] on the way.
      float f = a[row][col];
      for (int j = 0; j < 3; ++j) {
        a[row][j] -= f * a[col][j];
        inv[row][j] -= f * inv[col][j];
      }
    }
  }
  // Saved before out is written, so m and out may be the same matrix.
  Vec3 t = m->t;
  std::memcpy(out->r, inv, sizeof inv);
  if (with_translation) {
    // Uses the inverse just stored in out. A scale of 2 with translation (4, 0, 0) inverts to a
    // scale of 0.5 with (-2, 0, 0). Without with_translation, out->t is left unchanged.
    Vec3 q = qMthRotateVector(*out, t);
    out->t = {-q.x, -q.y, -q.z};
  }
  return 1;
}
