#pragma once

namespace vorn2 {

// Angles in the ground plane are half-turns (1.0 = 180 degrees) in [0, 2):
// 0 points to -y, 0.5 to +x, 1 to +y, 1.5 to -x. The ground is the x-y plane
// with z up.
float AngleHalfTurns(float x, float y);

// int(value) for a coordinate that may lie anywhere: truncated toward zero
// and held in the int range, NaN as 0.
int TruncateToInt(float value);

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    Vec2 Sub(const Vec2& other) const { return {x - other.x, y - other.y}; }
    Vec2 Scale(float s) const { return {x * s, y * s}; }
    void Normalize();
    float AngleHalfTurns() const { return vorn2::AngleHalfTurns(x, y); }
    float AngleTo(float px, float py) const { return vorn2::AngleHalfTurns(px - x, py - y); }
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    void Zero() { x = y = z = 0.0f; }
    void Assign(const Vec3& other) { *this = other; }
    bool Equal(const Vec3& other) const { return x == other.x && y == other.y && z == other.z; }

    float LengthSq() const { return x * x + y * y + z * z; }
    float Length() const;
    float DistanceSq(const Vec3& other) const;
    float Distance(const Vec3& other) const;
    float DistanceSqXY(const Vec3& other) const;
    float DistanceXY(const Vec3& other) const;
    // Callers pass squared radii.
    bool IsWithinXY(const Vec3& other, float maxDistSq) const { return DistanceSqXY(other) <= maxDistSq; }

    // A zero vector stays zero.
    void Normalize();
    void SetLength(float length);
    // Turns by a half-turns about z.
    void RotateXY(float a);

    float Angle() const { return AngleHalfTurns(x, y); }
    float AngleTo(const Vec3& other) const { return AngleHalfTurns(other.x - x, other.y - y); }

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
};

float Dot(const Vec3& a, const Vec3& b);
Vec3 Cross(const Vec3& a, const Vec3& b);

struct Point {
    int x = 0;
    int y = 0;
};

// Right and bottom are exclusive. Where a Rect is read as a position-size
// record, its fields hold x, y, w, h in that order.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }

    void SetExtent(int w, int h) { *this = {0, 0, w, h}; }
    void SetPosSize(int x, int y, int w, int h) { *this = {x, y, x + w, y + h}; }
    // A mirrored plane's negative size still gives a proper rectangle.
    void FromSizeRect(const Rect& posSize);
    void Assign(const Rect& r) { *this = r; }
    bool Contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
    void Offset(int dx, int dy);
    Rect OffsetCopy(int dx, int dy) const;
    // Steps through a grid of cells of this rectangle's size.
    void ShiftCells(int cx, int cy);
    void SetSize(int w, int h);
    void SizeIfEmpty(const Rect& posSize);
    // No normalisation of an empty result.
    void Intersect(const Rect& r);
    void Union(const Rect& r);
    // Integer division truncating toward zero.
    Point Center() const { return {(left + right) / 2, (top + bottom) / 2}; }
    Point TopLeft() const { return {left, top}; }
    void MoveCenterTo(int x, int y);
    void CenterY(int y);
};

struct RectF {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    float Width() const { return right - left; }
    float Height() const { return bottom - top; }

    void SetPosSize(float x, float y, float w, float h) { *this = {x, y, x + w, y + h}; }
    Vec2 Center() const { return {(left + right) * 0.5f, (top + bottom) * 0.5f}; }
    bool Contains(float x, float y) const { return left <= x && x < right && top <= y && y < bottom; }
    // A square of half-size m around the point lies inside.
    bool ContainsInset(float x, float y, float m) const;
    // The point lies in the rectangle grown by m.
    bool ContainsGrown(float x, float y, float m) const;
    void ShiftFraction(float fx, float fy);
    void Include(float x, float y);
};

// 4 x 4 floats, row-major, points are row vectors multiplied from the left,
// translation in the fourth row (the layout OpenGL reads as column-major).
// Every transforming operation post-multiplies: the one called last applies
// to a point last. Rotation operations take half-turns.
struct Matrix {
    float m[4][4];

    Matrix();

    static Matrix Identity() { return Matrix(); }
    static Matrix Multiply(const Matrix& a, const Matrix& b);
    static Matrix Translation(float x, float y, float z);
    static Matrix RotationX(float radians);
    static Matrix RotationY(float radians);
    static Matrix RotationZ(float radians);
    static Matrix Scaling(float sx, float sy, float sz);
    // Left-handed camera and projections, depth 0..1.
    static Matrix LookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);
    static Matrix PerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
    static Matrix PerspectiveOffCenterLH(float l, float r, float b, float t, float zNear, float zFar);
    static Matrix OrthoOffCenterLH(float l, float r, float b, float t, float zNear, float zFar);
    static Matrix FromDirection(const Vec3& dir);

    Matrix operator*(const Matrix& other) const { return Multiply(*this, other); }

    void Translate(float x, float y, float z);
    void RotateX(float a);
    void RotateY(float a);
    void RotateZ(float a);
    void Scale(float sx, float sy, float sz);
    void ScaleUniform(float s);
    void Mirror(bool mx, bool my, bool mz);
    // A model built facing -y ends up facing dir.
    void OrientAlong(const Vec3& dir);

    // With the divide by w.
    Vec3 TransformCoord(const Vec3& p) const;
    // Identity when the matrix cannot be inverted.
    Matrix Inverse() const;
    void Invert() { *this = Inverse(); }
};

} // namespace vorn2
