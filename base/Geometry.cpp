/*
 * Implements the 2D and 3D math: ground-plane angles in half-turns, vectors, integer and float
 * rectangles, and 4 by 4 row-vector matrices. Vector angles and rotations share one sense, so
 * Vec3::RotateXY and Matrix::RotateZ by a both add a to a direction's angle. Matrix builders start
 * from the identity set by the constructor and fill only the entries they change; the in-place
 * transforms post-multiply through Multiply, and several skip the product when their argument
 * would change nothing.
 */
#include "base/Geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace vorn2 {

namespace {

// Multiplying half-turns by Pi gives radians; multiplying radians by InversePi gives half-turns.
constexpr float Pi = 3.14159265f;
constexpr float InversePi = 0.31830987f;

} // namespace

int TruncateToInt(float value)
{
    // NaN would make the clamp and cast meaningless, so it is answered first.
    if (std::isnan(value))
        return 0;
    // Clamped in double, which holds INT_MAX exactly, before the cast; e.g. 3e9 gives INT_MAX and
    // -2.7 gives -2.
    return static_cast<int>(std::clamp(static_cast<double>(value), static_cast<double>(INT_MIN),
                                       static_cast<double>(INT_MAX)));
}

float AngleHalfTurns(float x, float y)
{
    // A zero vector keeps nx and ny at 0 and yields angle 0.
    float length = std::sqrt(x * x + y * y);
    float nx = x;
    float ny = y;
    if (length > 0.0f) {
        nx = x / length;
        ny = y / length;
    }
    // Rounding can push nx just past 1, where asin has no value.
    float angle = std::asin(std::clamp(nx, -1.0f, 1.0f)) * InversePi;
    // asin alone covers only the half with ny at most 0; this mirrors the answer into the other
    // half.
    if (ny > 0.0f)
        angle = 1.0f - angle;
    // E.g. (-1, 0): asin(-1) over pi is -0.5, ny is 0, so the angle wraps to 1.5. (-1, 1) gives
    // -0.25, then 1.25 after the mirror.
    if (angle < 0.0f)
        angle += 2.0f;
    // A tiny negative angle rounds up to 2 when wrapped; that direction is 0.
    if (angle >= 2.0f)
        angle = 0.0f;
    return angle;
}

void Vec2::Normalize()
{
    float length = std::sqrt(x * x + y * y);
    // A zero vector is left as it is instead of dividing by 0.
    if (length > 0.0f) {
        x /= length;
        y /= length;
    }
}

float Vec3::Length() const
{
    return std::sqrt(LengthSq());
}

float Vec3::DistanceSq(const Vec3& other) const
{
    return (other - *this).LengthSq();
}

float Vec3::Distance(const Vec3& other) const
{
    // DistanceSq is cheaper and enough for comparisons; this adds the root.
    return std::sqrt(DistanceSq(other));
}

float Vec3::DistanceSqXY(const Vec3& other) const
{
    // z is ignored, so points at different heights over one spot are at distance 0.
    float dx = other.x - x;
    float dy = other.y - y;
    return dx * dx + dy * dy;
}

float Vec3::DistanceXY(const Vec3& other) const
{
    return std::sqrt(DistanceSqXY(other));
}

void Vec3::Normalize()
{
    float length = Length();
    if (length > 0.0f) {
        x /= length;
        y /= length;
        z /= length;
    }
}

void Vec3::SetLength(float length)
{
    // E.g. (3, 4, 0) becomes (0.6, 0.8, 0) and then (6, 8, 0) for length 10; a zero vector stays
    // zero at any length.
    Normalize();
    x *= length;
    y *= length;
    z *= length;
}

void Vec3::RotateXY(float a)
{
    // E.g. a = 0.5 turns (1, 0) into (0, 1), taking angle 0.5 to angle 1.
    float radians = a * Pi;
    float c = std::cos(radians);
    float s = std::sin(radians);
    float rx = x * c - y * s;
    float ry = y * c + x * s;
    x = rx;
    y = ry;
}

float Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

void Rect::FromSizeRect(const Rect& posSize)
{
    int x = posSize.left;
    int y = posSize.top;
    *this = {x, y, x + std::abs(posSize.right), y + std::abs(posSize.bottom)};
}

void Rect::Offset(int dx, int dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

Rect Rect::OffsetCopy(int dx, int dy) const
{
    Rect moved = *this;
    moved.Offset(dx, dy);
    return moved;
}

void Rect::ShiftCells(int cx, int cy)
{
    // E.g. {0, 0, 32, 16} shifted by (2, 1) becomes {64, 16, 96, 32}.
    Offset(cx * Width(), cy * Height());
}

void Rect::SetSize(int w, int h)
{
    right = left + w;
    bottom = top + h;
}

void Rect::SizeIfEmpty(const Rect& posSize)
{
    // Only a zero-size rectangle takes the width and height from the right and bottom fields of
    // posSize.
    if (left == right && top == bottom)
        SetSize(posSize.right, posSize.bottom);
}

void Rect::Intersect(const Rect& r)
{
    left = std::max(left, r.left);
    top = std::max(top, r.top);
    right = std::min(right, r.right);
    bottom = std::min(bottom, r.bottom);
}

void Rect::Union(const Rect& r)
{
    // No test for emptiness: an empty r still stretches the result to reach its corners.
    left = std::min(left, r.left);
    top = std::min(top, r.top);
    right = std::max(right, r.right);
    bottom = std::max(bottom, r.bottom);
}

void Rect::MoveCenterTo(int x, int y)
{
    // The center is truncated, so {0, 0, 5, 5} centers at (2, 2) and MoveCenterTo(10, 10) gives
    // {8, 8, 13, 13}.
    Point center = Center();
    Offset(x - center.x, y - center.y);
}

void Rect::CenterY(int y)
{
    // The same truncated middle as Center, applied to y only.
    Offset(0, y - (top + bottom) / 2);
}

bool RectF::ContainsInset(float x, float y, float m) const
{
    // Right and bottom stay exclusive, so in 0 to 10 the point 5 with m = 5 is not inside.
    return x - m >= left && y - m >= top && x + m < right && y + m < bottom;
}

bool RectF::ContainsGrown(float x, float y, float m) const
{
    return x + m >= left && y + m >= top && x - m < right && y - m < bottom;
}

void RectF::ShiftFraction(float fx, float fy)
{
    // E.g. fx = 1 moves the rectangle one full width to the right.
    float dx = fx * Width();
    float dy = fy * Height();
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

void RectF::Include(float x, float y)
{
    // Grows the bounds to reach the point; the point can end up on the right or bottom edge, which
    // Contains treats as outside.
    if (x < left)
        left = x;
    if (x > right)
        right = x;
    if (y < top)
        top = y;
    if (y > bottom)
        bottom = y;
}

// Every builder below relies on starting from the identity.
Matrix::Matrix() : m{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}

Matrix Matrix::Multiply(const Matrix& a, const Matrix& b)
{
    Matrix product;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            // With row vectors, p * (a * b) applies a first and then b.
            product.m[row][col] = a.m[row][0] * b.m[0][col] + a.m[row][1] * b.m[1][col] +
                                  a.m[row][2] * b.m[2][col] + a.m[row][3] * b.m[3][col];
        }
    }
    return product;
}

Matrix Matrix::Translation(float x, float y, float z)
{
    Matrix t;
    // Row 3 is the translation, since points carry an implicit 1 in their fourth place.
    t.m[3][0] = x;
    t.m[3][1] = y;
    t.m[3][2] = z;
    return t;
}

Matrix Matrix::RotationX(float radians)
{
    float c = std::cos(radians);
    float s = std::sin(radians);
    Matrix r;
    r.m[1][1] = c;
    // A row vector (0, y, z) becomes (0, y c - z s, y s + z c).
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
}

Matrix Matrix::RotationY(float radians)
{
    float c = std::cos(radians);
    float s = std::sin(radians);
    Matrix r;
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

Matrix Matrix::RotationZ(float radians)
{
    float c = std::cos(radians);
    float s = std::sin(radians);
    Matrix r;
    r.m[0][0] = c;
    // A row vector (1, 0, 0) becomes (c, s, 0), the same turn as Vec3::RotateXY.
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

Matrix Matrix::Scaling(float sx, float sy, float sz)
{
    Matrix r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    return r;
}

Matrix Matrix::LookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up)
{
    // If up is parallel to the view direction, the cross product is zero, Normalize leaves it zero
    // and the x and y axes come out zero.
    Vec3 zAxis = at - eye;
    zAxis.Normalize();
    Vec3 xAxis = Cross(up, zAxis);
    xAxis.Normalize();
    Vec3 yAxis = Cross(zAxis, xAxis);
    Matrix view;
    const Vec3 axes[3] = {xAxis, yAxis, zAxis};
    for (int col = 0; col < 3; ++col) {
        view.m[0][col] = axes[col].x;
        view.m[1][col] = axes[col].y;
        view.m[2][col] = axes[col].z;
        // Row 3 makes the eye land on the origin after the axes are applied.
        view.m[3][col] = -Dot(axes[col], eye);
    }
    return view;
}

Matrix Matrix::PerspectiveFovLH(float fovY, float aspect, float zNear, float zFar)
{
    float yScale = 1.0f / std::tan(fovY / 2.0f);
    Matrix p;
    p.m[0][0] = yScale / aspect;
    p.m[1][1] = yScale;
    // Maps depth zNear to 0 and zFar to 1 after the divide by w, which takes the view depth
    // through m[2][3]; e.g. near 1, far 101 gives m[2][2] = 1.01 and m[3][2] = -1.01.
    p.m[2][2] = zFar / (zFar - zNear);
    p.m[2][3] = 1.0f;
    p.m[3][2] = -zNear * zFar / (zFar - zNear);
    p.m[3][3] = 0.0f;
    return p;
}

Matrix Matrix::PerspectiveOffCenterLH(float l, float r, float b, float t, float zNear, float zFar)
{
    Matrix p;
    p.m[0][0] = 2.0f * zNear / (r - l);
    p.m[1][1] = 2.0f * zNear / (t - b);
    // For a symmetric volume, l = -r and b = -t, these terms are 0 and the result matches
    // PerspectiveFovLH.
    p.m[2][0] = (l + r) / (l - r);
    p.m[2][1] = (t + b) / (b - t);
    p.m[2][2] = zFar / (zFar - zNear);
    p.m[2][3] = 1.0f;
    p.m[3][2] = zNear * zFar / (zNear - zFar);
    p.m[3][3] = 0.0f;
    return p;
}

Matrix Matrix::OrthoOffCenterLH(float l, float r, float b, float t, float zNear, float zFar)
{
    Matrix p;
    // At x = l the output is (2l - l - r) / (r - l) = -1, and at x = r it is 1; w stays 1.
    p.m[0][0] = 2.0f / (r - l);
    p.m[1][1] = 2.0f / (t - b);
    // Depth goes linearly from 0 at zNear to 1 at zFar.
    p.m[2][2] = 1.0f / (zFar - zNear);
    p.m[3][0] = (l + r) / (l - r);
    p.m[3][1] = (t + b) / (b - t);
    p.m[3][2] = zNear / (zNear - zFar);
    return p;
}

Matrix Matrix::FromDirection(const Vec3& dir)
{
    Matrix oriented;
    oriented.OrientAlong(dir);
    return oriented;
}

void Matrix::Translate(float x, float y, float z)
{
    *this = Multiply(*this, Translation(x, y, z));
}

void Matrix::RotateX(float a)
{
    // Rotating by 0 would leave the matrix as it is, so the product is skipped.
    if (a != 0.0f)
        *this = Multiply(*this, RotationX(a * Pi));
}

void Matrix::RotateY(float a)
{
    if (a != 0.0f)
        *this = Multiply(*this, RotationY(a * Pi));
}

void Matrix::RotateZ(float a)
{
    if (a != 0.0f)
        *this = Multiply(*this, RotationZ(a * Pi));
}

void Matrix::Scale(float sx, float sy, float sz)
{
    *this = Multiply(*this, Scaling(sx, sy, sz));
}

void Matrix::ScaleUniform(float s)
{
    if (s != 1.0f)
        Scale(s, s, s);
}

void Matrix::Mirror(bool mx, bool my, bool mz)
{
    // Negates only the chosen axes; with none chosen the matrix is untouched.
    if (mx || my || mz)
        Scale(mx ? -1.0f : 1.0f, my ? -1.0f : 1.0f, mz ? -1.0f : 1.0f);
}

void Matrix::OrientAlong(const Vec3& dir)
{
    Vec3 unit = dir;
    unit.Normalize();
    // Pitch comes first and heading second. E.g. dir (0, 0, 1) gives RotateX(-0.5), which turns
    // the model's -y axis into +z.
    RotateX(std::asin(std::clamp(-unit.z, -1.0f, 1.0f)) * InversePi);
    // Angle 0 is -y, so a model facing -y needs exactly the heading of dir; (1, 0, 0) gives 0.5,
    // turning -y into +x.
    RotateZ(dir.Angle());
}

Vec3 Matrix::TransformCoord(const Vec3& p) const
{
    float x = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
    float y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
    float z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
    float w = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
    // w is 1 for affine matrices; for the perspective builders it is the view depth.
    return {x / w, y / w, z / w};
}

Matrix Matrix::Inverse() const
{
    // Cofactor expansion in double precision.
    double a[16];
    for (int i = 0; i < 16; ++i)
        a[i] = m[i / 4][i % 4];
    double inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expansion along row 0; inv[0], inv[4], inv[8] and inv[12] are its cofactors, held transposed
    // as the adjugate needs.
    double determinant = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix result;
    // A singular matrix, or values large enough to overflow, give the identity from the
    // constructor.
    if (determinant == 0.0 || !std::isfinite(determinant))
        return result;
    for (int i = 0; i < 16; ++i)
        result.m[i / 4][i % 4] = static_cast<float>(inv[i] / determinant);
    return result;
}

} // namespace vorn2
