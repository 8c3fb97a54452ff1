#pragma once
// Vectors, quaternions, planes and 4x4 matrices for the whole game.
//
// Conventions, shared by every caller and by the shaders:
// - row vectors: a point p is transformed as p x M, so M1 x M2 applies M1 first
//   and a node's world matrix is local x parent;
// - the translation sits in row 4 (m[3][0..2]);
// - left-handed, z-up world; rotations turn y toward z (about x), z toward x
//   (about y) and x toward y (about z) for a positive angle;
// - clip space depth runs from 0 to 1.
//
// The functions keep the edge behaviour the game's formulas were tuned with:
// normalising a zero vector gives zero, a singular matrix has no inverse,
// yaw-pitch-roll turns by roll (z) first, then pitch (x), then yaw (y).
//
// Everything here is plain data and inline code: no state, no allocation.
#include <cmath>

constexpr float MATHS_PI = 3.141592654f;

constexpr float ToRadian(float degrees) { return degrees * (MATHS_PI / 180.0f); }
constexpr float ToDegree(float radians) { return radians * (180.0f / MATHS_PI); }

// ---------------------------------------------------------------------------
// Types. Vectors and planes start at zero, quaternions and matrices at identity.
// Their layout is the packed float layout that files and vertex data use.

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
};

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

struct Vec4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr Vec4() = default;
  constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr Vec4(const Vec3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

  constexpr Vec3 XYZ() const { return Vec3(x, y, z); }
};

// Rotation quaternion (x, y, z, w); w is the scalar part.
struct Quat {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

// Plane a*x + b*y + c*z + d = 0; (a, b, c) is its normal, not necessarily unit.
struct Plane {
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  float d = 0.0f;

  constexpr Plane() = default;
  constexpr Plane(float a_, float b_, float c_, float d_) : a(a_), b(b_), c(c_), d(d_) {}

  constexpr Vec3 Normal() const { return Vec3(a, b, c); }
};

// Row-major 4x4 matrix: m[row][column].
struct Mat4 {
  float m[4][4] = {{1.0f, 0.0f, 0.0f, 0.0f},
                   {0.0f, 1.0f, 0.0f, 0.0f},
                   {0.0f, 0.0f, 1.0f, 0.0f},
                   {0.0f, 0.0f, 0.0f, 1.0f}};

  constexpr Mat4() = default;
  constexpr Mat4(float m00, float m01, float m02, float m03,
                 float m10, float m11, float m12, float m13,
                 float m20, float m21, float m22, float m23,
                 float m30, float m31, float m32, float m33)
      : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}} {}

  static constexpr Mat4 Zero() {
    return Mat4(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  }
};

static_assert(sizeof(Vec2) == 8 && sizeof(Vec3) == 12 && sizeof(Vec4) == 16, "packed vectors");
static_assert(sizeof(Quat) == 16 && sizeof(Plane) == 16 && sizeof(Mat4) == 64, "packed types");

// ---------------------------------------------------------------------------
// Operators. Equality is exact, component by component.

constexpr Vec2 operator+(const Vec2& a, const Vec2& b) { return Vec2(a.x + b.x, a.y + b.y); }
constexpr Vec2 operator-(const Vec2& a, const Vec2& b) { return Vec2(a.x - b.x, a.y - b.y); }
constexpr Vec2 operator-(const Vec2& v) { return Vec2(-v.x, -v.y); }
constexpr Vec2 operator*(const Vec2& v, float s) { return Vec2(v.x * s, v.y * s); }
constexpr Vec2 operator*(float s, const Vec2& v) { return Vec2(v.x * s, v.y * s); }
constexpr Vec2 operator/(const Vec2& v, float s) { return Vec2(v.x / s, v.y / s); }
constexpr Vec2& operator+=(Vec2& a, const Vec2& b) { return a = a + b; }
constexpr Vec2& operator-=(Vec2& a, const Vec2& b) { return a = a - b; }
constexpr Vec2& operator*=(Vec2& v, float s) { return v = v * s; }
constexpr Vec2& operator/=(Vec2& v, float s) { return v = v / s; }
constexpr bool operator==(const Vec2& a, const Vec2& b) { return a.x == b.x && a.y == b.y; }
constexpr bool operator!=(const Vec2& a, const Vec2& b) { return !(a == b); }

constexpr Vec3 operator+(const Vec3& a, const Vec3& b) { return Vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
constexpr Vec3 operator-(const Vec3& a, const Vec3& b) { return Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
constexpr Vec3 operator-(const Vec3& v) { return Vec3(-v.x, -v.y, -v.z); }
constexpr Vec3 operator*(const Vec3& v, float s) { return Vec3(v.x * s, v.y * s, v.z * s); }
constexpr Vec3 operator*(float s, const Vec3& v) { return Vec3(v.x * s, v.y * s, v.z * s); }
constexpr Vec3 operator/(const Vec3& v, float s) { return Vec3(v.x / s, v.y / s, v.z / s); }
constexpr Vec3& operator+=(Vec3& a, const Vec3& b) { return a = a + b; }
constexpr Vec3& operator-=(Vec3& a, const Vec3& b) { return a = a - b; }
constexpr Vec3& operator*=(Vec3& v, float s) { return v = v * s; }
constexpr Vec3& operator/=(Vec3& v, float s) { return v = v / s; }
constexpr bool operator==(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
constexpr bool operator!=(const Vec3& a, const Vec3& b) { return !(a == b); }

constexpr Vec4 operator+(const Vec4& a, const Vec4& b) { return Vec4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
constexpr Vec4 operator-(const Vec4& a, const Vec4& b) { return Vec4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
constexpr Vec4 operator-(const Vec4& v) { return Vec4(-v.x, -v.y, -v.z, -v.w); }
constexpr Vec4 operator*(const Vec4& v, float s) { return Vec4(v.x * s, v.y * s, v.z * s, v.w * s); }
constexpr Vec4 operator*(float s, const Vec4& v) { return Vec4(v.x * s, v.y * s, v.z * s, v.w * s); }
constexpr Vec4 operator/(const Vec4& v, float s) { return Vec4(v.x / s, v.y / s, v.z / s, v.w / s); }
constexpr Vec4& operator+=(Vec4& a, const Vec4& b) { return a = a + b; }
constexpr Vec4& operator-=(Vec4& a, const Vec4& b) { return a = a - b; }
constexpr Vec4& operator*=(Vec4& v, float s) { return v = v * s; }
constexpr Vec4& operator/=(Vec4& v, float s) { return v = v / s; }
constexpr bool operator==(const Vec4& a, const Vec4& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
constexpr bool operator!=(const Vec4& a, const Vec4& b) { return !(a == b); }

constexpr Quat operator+(const Quat& a, const Quat& b) { return Quat(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
constexpr Quat operator-(const Quat& a, const Quat& b) { return Quat(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
constexpr Quat operator-(const Quat& q) { return Quat(-q.x, -q.y, -q.z, -q.w); }
constexpr Quat operator*(const Quat& q, float s) { return Quat(q.x * s, q.y * s, q.z * s, q.w * s); }
constexpr Quat operator*(float s, const Quat& q) { return Quat(q.x * s, q.y * s, q.z * s, q.w * s); }
constexpr Quat operator/(const Quat& q, float s) { return Quat(q.x / s, q.y / s, q.z / s, q.w / s); }
constexpr bool operator==(const Quat& a, const Quat& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
constexpr bool operator!=(const Quat& a, const Quat& b) { return !(a == b); }

constexpr Plane operator*(const Plane& p, float s) { return Plane(p.a * s, p.b * s, p.c * s, p.d * s); }
constexpr Plane operator*(float s, const Plane& p) { return p * s; }
constexpr Plane operator/(const Plane& p, float s) { return Plane(p.a / s, p.b / s, p.c / s, p.d / s); }
constexpr bool operator==(const Plane& p, const Plane& q) {
  return p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d;
}
constexpr bool operator!=(const Plane& p, const Plane& q) { return !(p == q); }

constexpr bool operator==(const Mat4& a, const Mat4& b) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (a.m[r][c] != b.m[r][c]) {
        return false;
      }
    }
  }
  return true;
}
constexpr bool operator!=(const Mat4& a, const Mat4& b) { return !(a == b); }

constexpr Mat4 operator+(const Mat4& a, const Mat4& b) {
  Mat4 out = Mat4::Zero();
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      out.m[r][c] = a.m[r][c] + b.m[r][c];
    }
  }
  return out;
}
constexpr Mat4 operator-(const Mat4& a, const Mat4& b) {
  Mat4 out = Mat4::Zero();
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      out.m[r][c] = a.m[r][c] - b.m[r][c];
    }
  }
  return out;
}
constexpr Mat4 operator*(const Mat4& a, float s) {
  Mat4 out = Mat4::Zero();
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      out.m[r][c] = a.m[r][c] * s;
    }
  }
  return out;
}
constexpr Mat4 operator*(float s, const Mat4& a) { return a * s; }
constexpr Mat4 operator/(const Mat4& a, float s) {
  Mat4 out = Mat4::Zero();
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      out.m[r][c] = a.m[r][c] / s;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Vec2

inline float Vec2Dot(const Vec2& a, const Vec2& b) { return a.x * b.x + a.y * b.y; }
inline float Vec2LengthSq(const Vec2& v) { return v.x * v.x + v.y * v.y; }
inline float Vec2Length(const Vec2& v) { return std::sqrt(Vec2LengthSq(v)); }
// z of the 3-D cross product: positive when b lies counter-clockwise of a.
inline float Vec2CCW(const Vec2& a, const Vec2& b) { return a.x * b.y - a.y * b.x; }
inline Vec2 Vec2Lerp(const Vec2& a, const Vec2& b, float s) { return a + (b - a) * s; }
inline Vec2 Vec2Minimize(const Vec2& a, const Vec2& b) {
  return Vec2(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y);
}
inline Vec2 Vec2Maximize(const Vec2& a, const Vec2& b) {
  return Vec2(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y);
}
// A zero vector stays zero.
inline Vec2 Vec2Normalize(const Vec2& v) {
  const float length = Vec2Length(v);
  if (length == 0.0f) {
    return Vec2();
  }
  return v / length;
}

// ---------------------------------------------------------------------------
// Vec3

inline float Vec3Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Vec3Cross(const Vec3& a, const Vec3& b) {
  return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float Vec3LengthSq(const Vec3& v) { return Vec3Dot(v, v); }
inline float Vec3Length(const Vec3& v) { return std::sqrt(Vec3LengthSq(v)); }
inline Vec3 Vec3Lerp(const Vec3& a, const Vec3& b, float s) { return a + (b - a) * s; }
inline Vec3 Vec3Minimize(const Vec3& a, const Vec3& b) {
  return Vec3(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}
inline Vec3 Vec3Maximize(const Vec3& a, const Vec3& b) {
  return Vec3(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}
// A zero vector stays zero.
inline Vec3 Vec3Normalize(const Vec3& v) {
  const float length = Vec3Length(v);
  if (length == 0.0f) {
    return Vec3();
  }
  return v / length;
}

// (x, y, z, 1) x M, all four components.
inline Vec4 Vec3Transform(const Vec3& v, const Mat4& m) {
  return Vec4(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
              v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
              v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2],
              v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3]);
}

// A point: (x, y, z, 1) x M, divided by the resulting w. The divide is always
// made, so a point that lands at w = 0 comes out infinite or NaN; callers that
// can meet such points (projections) check the result.
inline Vec3 Vec3TransformCoord(const Vec3& v, const Mat4& m) {
  const Vec4 h = Vec3Transform(v, m);
  return Vec3(h.x / h.w, h.y / h.w, h.z / h.w);
}

// A direction: (x, y, z, 0) x M; the translation row is ignored.
inline Vec3 Vec3TransformNormal(const Vec3& v, const Mat4& m) {
  return Vec3(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
              v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
              v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
}

// ---------------------------------------------------------------------------
// Vec4

inline float Vec4Dot(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float Vec4LengthSq(const Vec4& v) { return Vec4Dot(v, v); }
inline float Vec4Length(const Vec4& v) { return std::sqrt(Vec4LengthSq(v)); }
inline Vec4 Vec4Lerp(const Vec4& a, const Vec4& b, float s) { return a + (b - a) * s; }
// A zero vector stays zero.
inline Vec4 Vec4Normalize(const Vec4& v) {
  const float length = Vec4Length(v);
  if (length == 0.0f) {
    return Vec4();
  }
  return v / length;
}
// v x M.
inline Vec4 Vec4Transform(const Vec4& v, const Mat4& m) {
  return Vec4(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0],
              v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1],
              v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2],
              v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3]);
}

// ---------------------------------------------------------------------------
// Matrices

inline Mat4 MatrixIdentity() { return Mat4(); }
inline bool MatrixIsIdentity(const Mat4& m) { return m == Mat4(); }

// a x b: with row vectors, a is applied first.
inline Mat4 MatrixMultiply(const Mat4& a, const Mat4& b) {
  Mat4 out = Mat4::Zero();
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
    }
  }
  return out;
}
inline Mat4 operator*(const Mat4& a, const Mat4& b) { return MatrixMultiply(a, b); }
inline Mat4& operator*=(Mat4& a, const Mat4& b) { return a = MatrixMultiply(a, b); }

inline Mat4 MatrixTranspose(const Mat4& m) {
  Mat4 out = Mat4::Zero();
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      out.m[r][c] = m.m[c][r];
    }
  }
  return out;
}

namespace MathsDetail {
// The 2x2 minors shared by the determinant and the inverse, in double so that
// the inverse of a well-conditioned float matrix is accurate to float precision.
struct Minors {
  double a[4][4] = {};
  double s[6] = {};
  double c[6] = {};
  double det = 0.0;
};

inline Minors ComputeMinors(const Mat4& m) {
  Minors n;
  for (int r = 0; r < 4; ++r) {
    for (int col = 0; col < 4; ++col) {
      n.a[r][col] = m.m[r][col];
    }
  }
  const auto& a = n.a;
  n.s[0] = a[0][0] * a[1][1] - a[1][0] * a[0][1];
  n.s[1] = a[0][0] * a[1][2] - a[1][0] * a[0][2];
  n.s[2] = a[0][0] * a[1][3] - a[1][0] * a[0][3];
  n.s[3] = a[0][1] * a[1][2] - a[1][1] * a[0][2];
  n.s[4] = a[0][1] * a[1][3] - a[1][1] * a[0][3];
  n.s[5] = a[0][2] * a[1][3] - a[1][2] * a[0][3];
  n.c[5] = a[2][2] * a[3][3] - a[3][2] * a[2][3];
  n.c[4] = a[2][1] * a[3][3] - a[3][1] * a[2][3];
  n.c[3] = a[2][1] * a[3][2] - a[3][1] * a[2][2];
  n.c[2] = a[2][0] * a[3][3] - a[3][0] * a[2][3];
  n.c[1] = a[2][0] * a[3][2] - a[3][0] * a[2][2];
  n.c[0] = a[2][0] * a[3][1] - a[3][0] * a[2][1];
  n.det = n.s[0] * n.c[5] - n.s[1] * n.c[4] + n.s[2] * n.c[3] + n.s[3] * n.c[2] - n.s[4] * n.c[1] +
          n.s[5] * n.c[0];
  return n;
}
}  // namespace MathsDetail

inline float MatrixDeterminant(const Mat4& m) { return static_cast<float>(MathsDetail::ComputeMinors(m).det); }

// Writes the inverse of m into out and returns true. A singular matrix
// (determinant exactly 0) has no inverse: returns false and leaves out as it
// was. The determinant is reported either way when asked for. out may be m.
inline bool MatrixInverse(Mat4& out, const Mat4& m, float* determinant = nullptr) {
  const MathsDetail::Minors n = MathsDetail::ComputeMinors(m);
  const float det = static_cast<float>(n.det);
  if (determinant != nullptr) {
    *determinant = det;
  }
  if (det == 0.0f) {
    return false;
  }
  const auto& a = n.a;
  const double* s = n.s;
  const double* c = n.c;
  const double inv = 1.0 / n.det;
  const double b[4][4] = {
      {a[1][1] * c[5] - a[1][2] * c[4] + a[1][3] * c[3], -a[0][1] * c[5] + a[0][2] * c[4] - a[0][3] * c[3],
       a[3][1] * s[5] - a[3][2] * s[4] + a[3][3] * s[3], -a[2][1] * s[5] + a[2][2] * s[4] - a[2][3] * s[3]},
      {-a[1][0] * c[5] + a[1][2] * c[2] - a[1][3] * c[1], a[0][0] * c[5] - a[0][2] * c[2] + a[0][3] * c[1],
       -a[3][0] * s[5] + a[3][2] * s[2] - a[3][3] * s[1], a[2][0] * s[5] - a[2][2] * s[2] + a[2][3] * s[1]},
      {a[1][0] * c[4] - a[1][1] * c[2] + a[1][3] * c[0], -a[0][0] * c[4] + a[0][1] * c[2] - a[0][3] * c[0],
       a[3][0] * s[4] - a[3][1] * s[2] + a[3][3] * s[0], -a[2][0] * s[4] + a[2][1] * s[2] - a[2][3] * s[0]},
      {-a[1][0] * c[3] + a[1][1] * c[1] - a[1][2] * c[0], a[0][0] * c[3] - a[0][1] * c[1] + a[0][2] * c[0],
       -a[3][0] * s[3] + a[3][1] * s[1] - a[3][2] * s[0], a[2][0] * s[3] - a[2][1] * s[1] + a[2][2] * s[0]}};
  for (int r = 0; r < 4; ++r) {
    for (int col = 0; col < 4; ++col) {
      out.m[r][col] = static_cast<float>(b[r][col] * inv);
    }
  }
  return true;
}

inline Mat4 MatrixTranslation(float x, float y, float z) {
  Mat4 out;
  out.m[3][0] = x;
  out.m[3][1] = y;
  out.m[3][2] = z;
  return out;
}
inline Mat4 MatrixTranslation(const Vec3& v) { return MatrixTranslation(v.x, v.y, v.z); }

inline Mat4 MatrixScaling(float x, float y, float z) {
  Mat4 out;
  out.m[0][0] = x;
  out.m[1][1] = y;
  out.m[2][2] = z;
  return out;
}

// Turns y toward z.
inline Mat4 MatrixRotationX(float angle) {
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  Mat4 out;
  out.m[1][1] = c;
  out.m[1][2] = s;
  out.m[2][1] = -s;
  out.m[2][2] = c;
  return out;
}

// Turns z toward x.
inline Mat4 MatrixRotationY(float angle) {
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  Mat4 out;
  out.m[0][0] = c;
  out.m[0][2] = -s;
  out.m[2][0] = s;
  out.m[2][2] = c;
  return out;
}

// Turns x toward y.
inline Mat4 MatrixRotationZ(float angle) {
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  Mat4 out;
  out.m[0][0] = c;
  out.m[0][1] = s;
  out.m[1][0] = -s;
  out.m[1][1] = c;
  return out;
}

// Rotation by angle about an axis through the origin; the axis is normalised
// first (a zero axis leaves cos(angle) times the identity in the 3x3 part).
inline Mat4 MatrixRotationAxis(const Vec3& axis, float angle) {
  const Vec3 v = Vec3Normalize(axis);
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  const float t = 1.0f - c;
  Mat4 out;
  out.m[0][0] = t * v.x * v.x + c;
  out.m[0][1] = t * v.x * v.y + s * v.z;
  out.m[0][2] = t * v.x * v.z - s * v.y;
  out.m[1][0] = t * v.x * v.y - s * v.z;
  out.m[1][1] = t * v.y * v.y + c;
  out.m[1][2] = t * v.y * v.z + s * v.x;
  out.m[2][0] = t * v.x * v.z + s * v.y;
  out.m[2][1] = t * v.y * v.z - s * v.x;
  out.m[2][2] = t * v.z * v.z + c;
  return out;
}

// Roll about z first, then pitch about x, then yaw about y:
// RotationZ(roll) x RotationX(pitch) x RotationY(yaw).
inline Mat4 MatrixRotationYawPitchRoll(float yaw, float pitch, float roll) {
  return MatrixMultiply(MatrixMultiply(MatrixRotationZ(roll), MatrixRotationX(pitch)), MatrixRotationY(yaw));
}

// The rotation of a unit quaternion (a non-unit one gives a scaled, skewed matrix).
inline Mat4 MatrixRotationQuaternion(const Quat& q) {
  const float xx = q.x * q.x;
  const float yy = q.y * q.y;
  const float zz = q.z * q.z;
  const float xy = q.x * q.y;
  const float xz = q.x * q.z;
  const float yz = q.y * q.z;
  const float xw = q.x * q.w;
  const float yw = q.y * q.w;
  const float zw = q.z * q.w;
  Mat4 out;
  out.m[0][0] = 1.0f - 2.0f * (yy + zz);
  out.m[0][1] = 2.0f * (xy + zw);
  out.m[0][2] = 2.0f * (xz - yw);
  out.m[1][0] = 2.0f * (xy - zw);
  out.m[1][1] = 1.0f - 2.0f * (xx + zz);
  out.m[1][2] = 2.0f * (yz + xw);
  out.m[2][0] = 2.0f * (xz + yw);
  out.m[2][1] = 2.0f * (yz - xw);
  out.m[2][2] = 1.0f - 2.0f * (xx + yy);
  return out;
}

// View matrix of an eye at `eye` looking at `at`, left-handed: the view looks
// down +z, x to the right, y up. Degenerate input (eye == at, up along the view)
// gives zero axes and a singular matrix.
inline Mat4 MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up) {
  const Vec3 zAxis = Vec3Normalize(at - eye);
  const Vec3 xAxis = Vec3Normalize(Vec3Cross(up, zAxis));
  const Vec3 yAxis = Vec3Cross(zAxis, xAxis);
  return Mat4(xAxis.x, yAxis.x, zAxis.x, 0.0f,
              xAxis.y, yAxis.y, zAxis.y, 0.0f,
              xAxis.z, yAxis.z, zAxis.z, 0.0f,
              -Vec3Dot(xAxis, eye), -Vec3Dot(yAxis, eye), -Vec3Dot(zAxis, eye), 1.0f);
}

// Perspective projection: vertical field of view in radians, aspect = width /
// height; depth maps zn to 0 and zf to 1 after the divide by w (= view z).
inline Mat4 MatrixPerspectiveFovLH(float fovY, float aspect, float zn, float zf) {
  const float yScale = 1.0f / std::tan(fovY * 0.5f);
  const float xScale = yScale / aspect;
  const float q = zf / (zf - zn);
  return Mat4(xScale, 0.0f, 0.0f, 0.0f,
              0.0f, yScale, 0.0f, 0.0f,
              0.0f, 0.0f, q, 1.0f,
              0.0f, 0.0f, -zn * q, 0.0f);
}

// Orthographic projection of a width x height view centred on the axis.
inline Mat4 MatrixOrthoLH(float width, float height, float zn, float zf) {
  return Mat4(2.0f / width, 0.0f, 0.0f, 0.0f,
              0.0f, 2.0f / height, 0.0f, 0.0f,
              0.0f, 0.0f, 1.0f / (zf - zn), 0.0f,
              0.0f, 0.0f, zn / (zn - zf), 1.0f);
}

// Orthographic projection of the box [left, right] x [bottom, top] x [zn, zf]
// onto x, y in [-1, 1] and z in [0, 1].
inline Mat4 MatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zn, float zf) {
  return Mat4(2.0f / (right - left), 0.0f, 0.0f, 0.0f,
              0.0f, 2.0f / (top - bottom), 0.0f, 0.0f,
              0.0f, 0.0f, 1.0f / (zf - zn), 0.0f,
              (left + right) / (left - right), (top + bottom) / (bottom - top), zn / (zn - zf), 1.0f);
}

// Plane with its normal scaled to unit length (d scaled alike); a plane with a
// zero normal becomes all zero.
inline Plane PlaneNormalize(const Plane& p) {
  const float length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
  if (length == 0.0f) {
    return Plane();
  }
  return p / length;
}

// Flattens geometry onto a plane as seen from a light. light.w = 0 is a
// directional light, (x, y, z) pointing toward it (either sign projects along
// the same lines); light.w = 1 is a point light at (x, y, z). The plane is
// normalised first. Points come out homogeneous: transform them with the w
// divide (Vec3TransformCoord).
inline Mat4 MatrixShadow(const Vec4& light, const Plane& plane) {
  const Plane p = PlaneNormalize(plane);
  const float d = p.a * light.x + p.b * light.y + p.c * light.z + p.d * light.w;
  const float pv[4] = {p.a, p.b, p.c, p.d};
  const float lv[4] = {light.x, light.y, light.z, light.w};
  Mat4 out = Mat4::Zero();
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      out.m[r][c] = (r == c ? d : 0.0f) - pv[r] * lv[c];
    }
  }
  return out;
}

// Mirror image in a plane (normalised first).
inline Mat4 MatrixReflect(const Plane& plane) {
  const Plane p = PlaneNormalize(plane);
  const float pv[4] = {p.a, p.b, p.c, p.d};
  const float nv[3] = {p.a, p.b, p.c};
  Mat4 out;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) {
      out.m[r][c] = (r == c ? 1.0f : 0.0f) - 2.0f * pv[r] * nv[c];
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Quaternions. Composition follows the matrices: QuaternionMultiply(a, b) (and
// a * b) is the rotation a followed by the rotation b, as MatrixMultiply is.

inline Quat QuaternionIdentity() { return Quat(); }
inline bool QuaternionIsIdentity(const Quat& q) { return q == Quat(); }
inline float QuaternionDot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float QuaternionLengthSq(const Quat& q) { return QuaternionDot(q, q); }
inline float QuaternionLength(const Quat& q) { return std::sqrt(QuaternionLengthSq(q)); }
inline Quat QuaternionConjugate(const Quat& q) { return Quat(-q.x, -q.y, -q.z, q.w); }

// A zero quaternion stays zero.
inline Quat QuaternionNormalize(const Quat& q) {
  const float length = QuaternionLength(q);
  if (length == 0.0f) {
    return Quat(0.0f, 0.0f, 0.0f, 0.0f);
  }
  return q / length;
}

// Conjugate over squared length; a zero quaternion gives zero.
inline Quat QuaternionInverse(const Quat& q) {
  const float lengthSq = QuaternionLengthSq(q);
  if (lengthSq == 0.0f) {
    return Quat(0.0f, 0.0f, 0.0f, 0.0f);
  }
  return QuaternionConjugate(q) / lengthSq;
}

// The rotation a followed by the rotation b (the Hamilton product b a).
inline Quat QuaternionMultiply(const Quat& a, const Quat& b) {
  return Quat(b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y,
              b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
              b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w,
              b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z);
}
inline Quat operator*(const Quat& a, const Quat& b) { return QuaternionMultiply(a, b); }
inline Quat& operator*=(Quat& a, const Quat& b) { return a = QuaternionMultiply(a, b); }

// Rotation by angle about an axis (normalised first; a zero axis gives
// (0, 0, 0, cos(angle / 2))). Same sense as MatrixRotationAxis.
inline Quat QuaternionRotationAxis(const Vec3& axis, float angle) {
  const Vec3 v = Vec3Normalize(axis);
  const float s = std::sin(angle * 0.5f);
  return Quat(v.x * s, v.y * s, v.z * s, std::cos(angle * 0.5f));
}

// The rotation of MatrixRotationYawPitchRoll: roll about z, then pitch about x,
// then yaw about y.
inline Quat QuaternionRotationYawPitchRoll(float yaw, float pitch, float roll) {
  const float sy = std::sin(yaw * 0.5f);
  const float cy = std::cos(yaw * 0.5f);
  const float sp = std::sin(pitch * 0.5f);
  const float cp = std::cos(pitch * 0.5f);
  const float sr = std::sin(roll * 0.5f);
  const float cr = std::cos(roll * 0.5f);
  return Quat(cy * sp * cr + sy * cp * sr,
              sy * cp * cr - cy * sp * sr,
              cy * cp * sr - sy * sp * cr,
              cy * cp * cr + sy * sp * sr);
}

// The quaternion of the rotation in the upper 3x3 part of m (which must be a
// pure rotation for the result to mean anything).
inline Quat QuaternionRotationMatrix(const Mat4& m) {
  const float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;  // 4w
    return Quat((m.m[1][2] - m.m[2][1]) / s, (m.m[2][0] - m.m[0][2]) / s, (m.m[0][1] - m.m[1][0]) / s, 0.25f * s);
  }
  if (m.m[0][0] >= m.m[1][1] && m.m[0][0] >= m.m[2][2]) {
    const float s = std::sqrt(1.0f + m.m[0][0] - m.m[1][1] - m.m[2][2]) * 2.0f;  // 4x
    return Quat(0.25f * s, (m.m[0][1] + m.m[1][0]) / s, (m.m[0][2] + m.m[2][0]) / s, (m.m[1][2] - m.m[2][1]) / s);
  }
  if (m.m[1][1] >= m.m[2][2]) {
    const float s = std::sqrt(1.0f + m.m[1][1] - m.m[0][0] - m.m[2][2]) * 2.0f;  // 4y
    return Quat((m.m[0][1] + m.m[1][0]) / s, 0.25f * s, (m.m[1][2] + m.m[2][1]) / s, (m.m[2][0] - m.m[0][2]) / s);
  }
  const float s = std::sqrt(1.0f + m.m[2][2] - m.m[0][0] - m.m[1][1]) * 2.0f;  // 4z
  return Quat((m.m[0][2] + m.m[2][0]) / s, (m.m[1][2] + m.m[2][1]) / s, 0.25f * s, (m.m[0][1] - m.m[1][0]) / s);
}

// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc;
// nearly equal rotations are blended linearly.
inline Quat QuaternionSlerp(const Quat& a, const Quat& b, float t) {
  float cosine = QuaternionDot(a, b);
  Quat target = b;
  if (cosine < 0.0f) {
    cosine = -cosine;
    target = -b;
  }
  float weightA = 1.0f - t;
  float weightB = t;
  if (cosine < 0.999f) {
    const float angle = std::acos(cosine);
    const float sine = std::sin(angle);
    weightA = std::sin((1.0f - t) * angle) / sine;
    weightB = std::sin(t * angle) / sine;
  }
  return a * weightA + target * weightB;
}

// Axis (not normalised: the quaternion's vector part) and angle of a rotation.
inline void QuaternionToAxisAngle(const Quat& q, Vec3& axis, float& angle) {
  axis = Vec3(q.x, q.y, q.z);
  const float w = q.w < -1.0f ? -1.0f : (q.w > 1.0f ? 1.0f : q.w);
  angle = 2.0f * std::acos(w);
}

// ---------------------------------------------------------------------------
// Planes

inline float PlaneDot(const Plane& p, const Vec4& v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d * v.w; }
// Signed distance (scaled by the normal's length) of a point: n . v + d.
inline float PlaneDotCoord(const Plane& p, const Vec3& v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }
// n . v: how a direction runs against the plane.
inline float PlaneDotNormal(const Plane& p, const Vec3& v) { return p.a * v.x + p.b * v.y + p.c * v.z; }

// The plane through a point with the given normal (kept as given).
inline Plane PlaneFromPointNormal(const Vec3& point, const Vec3& normal) {
  return Plane(normal.x, normal.y, normal.z, -Vec3Dot(normal, point));
}

// The plane through three points, normal = unit (p2 - p1) x (p3 - p1).
// Collinear points give a zero normal and d = 0.
inline Plane PlaneFromPoints(const Vec3& p1, const Vec3& p2, const Vec3& p3) {
  const Vec3 normal = Vec3Normalize(Vec3Cross(p2 - p1, p3 - p1));
  return PlaneFromPointNormal(p1, normal);
}

// Where the line through v1 and v2 (not just the segment) meets the plane.
// Returns false, out untouched, when the line runs parallel to it.
inline bool PlaneIntersectLine(Vec3& out, const Plane& p, const Vec3& v1, const Vec3& v2) {
  const Vec3 direction = v2 - v1;
  const float k = PlaneDotNormal(p, direction);
  if (k == 0.0f) {
    return false;
  }
  const float t = -PlaneDotCoord(p, v1) / k;
  out = v1 + direction * t;
  return true;
}

// The plane as a row 4-vector times m. To move a plane by a transform T, pass
// the inverse transpose of T.
inline Plane PlaneTransform(const Plane& p, const Mat4& m) {
  const Vec4 v = Vec4Transform(Vec4(p.a, p.b, p.c, p.d), m);
  return Plane(v.x, v.y, v.z, v.w);
}
