/*
 * Checks the Vec2/Vec3 angle convention, vector lengths, the edge rules of Rect and RectF, and
 * Matrix composition, inversion and camera builders. Angles are in half turns, starting at -y: 0
 * at -y, 0.5 at +x, 1 at +y, 1.5 at -x, always in [0, 2). Matrix operations apply in call order,
 * and several tests compare matrices bit for bit rather than within a tolerance.
 */
#include "base/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace vorn2 {
namespace {

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// memcmp compares the exact bits, so even a change from 0 to -0 counts as a difference.
bool BitEqual(const Matrix& a, const Matrix& b)
{
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

// A fixed matrix with translation, two rotations and a non-uniform scale, so inverse and
// neutral-operation checks see every kind of entry.
Matrix Sample()
{
    Matrix sample;
    sample.Translate(3.0f, -2.0f, 5.0f);
    sample.RotateX(0.3f);
    sample.RotateZ(0.7f);
    sample.Scale(2.0f, 0.5f, 1.5f);
    return sample;
}

TEST(Angle, HalfTurnsFromMinusYTowardsPlusX)
{
    struct Case {
        float x, y;
        float angle;
    };
    // The smallest positive denormal float, the closest a direction can come to -y from either
    // side.
    const float tiny = std::numeric_limits<float>::denorm_min();
    const Case cases[] = {
        {0, -1, 0.0f},      {1, 0, 0.5f},         {0, 1, 1.0f},    {-1, 0, 1.5f},
        {-1, -1, 1.75f},    {1, -1, 0.25f},       {1, 1, 0.75f},   {-1, 1, 1.25f},
        {0, 0, 0.0f},       {0, -1e-30f, 0.0f},   {5, 0, 0.5f},    {-3, 0, 1.5f},
        // Just left of -y wraps to 2 in float arithmetic: that direction is 0.
        {-1e-8f, -1, 0.0f}, {-tiny, -1, 0.0f},    {tiny, -1, 0.0f},
    };
    for (const Case& c : cases) {
        Vec3 v{c.x, c.y, 7.0f};
        EXPECT_NEAR(v.Angle(), c.angle, 1e-6f) << c.x << ", " << c.y;
        EXPECT_NEAR((Vec2{c.x, c.y}).AngleHalfTurns(), c.angle, 1e-6f) << c.x << ", " << c.y;
    }
    // Directions exactly on the x axis must give exactly 0.5 and 1.5, not merely values near them.
    EXPECT_EQ((Vec3{1, 0, 0}).Angle(), 0.5f);
    EXPECT_EQ((Vec3{-1, 0, 0}).Angle(), 1.5f);
}

TEST(Angle, AlwaysInRangeAndNeverNaN)
{
    // Magnitudes run from near the smallest normal float to near the largest, including (3e38,
    // 3e38), where squaring would overflow.
    const float magnitudes[] = {1e-38f, 1e-20f, 1e-3f, 1.0f, 1e3f, 1e18f, 3e38f};
    const float offsets[] = {0.0f, 1e-9f, -1e-9f, 1e-4f, -1e-4f};
    for (float magnitude : magnitudes) {
        for (float offset : offsets) {
            const Vec3 directions[] = {{magnitude, offset, 0}, {offset, magnitude, 0},
                                       {-magnitude, offset, 0}, {offset, -magnitude, 0},
                                       {magnitude, magnitude, 0}};
            for (const Vec3& v : directions) {
                float angle = v.Angle();
                EXPECT_FALSE(std::isnan(angle)) << v.x << ", " << v.y;
                EXPECT_GE(angle, 0.0f) << v.x << ", " << v.y;
                EXPECT_LT(angle, 2.0f) << v.x << ", " << v.y;
            }
        }
    }
}

TEST(Angle, RotatingTheNorthVectorByAGivesA)
{
    for (float a : {0.1f, 0.5f, 0.9f, 1.0f, 1.3f, 1.5f, 1.9f}) {
        Vec3 v{0, -1, 2};
        // Rotating north (0, -1) by a half turns must land at angle a and leave z alone.
        v.RotateXY(a);
        EXPECT_NEAR(v.Angle(), a, 1e-5f) << a;
        EXPECT_EQ(v.z, 2.0f);
    }
    Vec3 north{0, -1, 0};
    north.RotateXY(0.5f);
    ExpectNear(north, {1, 0, 0});

    Vec3 from{10, 10, 0};
    // From (10, 10) the target lies toward +y, so the angle is 1.0; z plays no part.
    EXPECT_NEAR(from.AngleTo({10, 20, 5}), 1.0f, 1e-6f);
    EXPECT_NEAR((Vec2{10, 10}).AngleTo(0, 10), 1.5f, 1e-6f);
}

TEST(Vec3, LengthsAndDistances)
{
    Vec3 a{1, 2, 2};
    Vec3 b{4, 6, 14};
    // Length is sqrt(1 + 4 + 4) = 3. The differences (3, 4, 12) give 9 + 16 + 144 = 169, and the
    // xy distance is sqrt(9 + 16) = 5.
    EXPECT_EQ(a.Length(), 3.0f);
    EXPECT_EQ(a.DistanceSq(b), 169.0f);
    EXPECT_EQ(a.DistanceXY(b), 5.0f);
    // The limit is compared with the squared xy distance and includes equality: 25 passes, 24.9
    // fails.
    EXPECT_TRUE(a.IsWithinXY(b, 25.0f));
    EXPECT_FALSE(a.IsWithinXY(b, 24.9f));

    Vec3 zero;
    // A zero vector has no direction, so SetLength leaves it zero.
    zero.SetLength(5.0f);
    EXPECT_TRUE(zero.Equal({0, 0, 0}));
    a.SetLength(6.0f);
    ExpectNear(a, {2, 4, 4});
}

TEST(Rect, EdgesAndMoves)
{
    Rect r{0, 0, 10, 10};
    // Left and top edges are inside the rectangle, right and bottom edges outside.
    EXPECT_TRUE(r.Contains(0, 0));
    EXPECT_TRUE(r.Contains(9, 9));
    EXPECT_FALSE(r.Contains(10, 5));
    EXPECT_FALSE(r.Contains(5, 10));
    EXPECT_FALSE(r.Contains(-1, 5));

    Rect mirrored;
    mirrored.FromSizeRect({5, 5, -8, 4});
    // The negative width still puts right at 5 + 8 = 13.
    EXPECT_EQ(mirrored.right, 13);
    EXPECT_EQ(mirrored.bottom, 9);

    // Centre coordinates truncate toward zero: -3 / 2 gives -1 and -5 / 2 gives -2.
    EXPECT_EQ((Rect{-3, 0, 0, 0}).Center().x, -1);
    EXPECT_EQ((Rect{-3, -5, 0, 0}).Center().y, -2);

    Rect cell{10, 20, 42, 36};
    // Moves by whole cells of the rectangle's own size, 32×16: left 10 + 2 × 32 = 74, top 20 - 16
    // = 4.
    cell.ShiftCells(2, -1);
    EXPECT_EQ(cell.left, 74);
    EXPECT_EQ(cell.top, 4);
    EXPECT_EQ(cell.Width(), 32);

    Rect moved{0, 0, 11, 7};
    moved.MoveCenterTo(100, 50);
    EXPECT_EQ(moved.Center().x, 100);
    EXPECT_EQ(moved.Center().y, 50);
    EXPECT_EQ(moved.Width(), 11);

    Rect empty{4, 4, 4, 4};
    // Only an empty rectangle takes a size. The argument's right and bottom, 20 and 30, become
    // width and height from the rectangle's own corner: 4 + 20 = 24 and 4 + 30 = 34.
    empty.SizeIfEmpty({99, 99, 20, 30});
    EXPECT_EQ(empty.right, 24);
    EXPECT_EQ(empty.bottom, 34);
    empty.SizeIfEmpty({0, 0, 1, 1});
    EXPECT_EQ(empty.right, 24);

    Rect clipped{0, 0, 10, 10};
    clipped.Intersect({20, 5, 30, 8});
    EXPECT_EQ(clipped.left, 20);
    EXPECT_EQ(clipped.right, 10); // left empty, not normalised
    Rect grown{0, 0, 10, 10};
    // Union takes the smaller left and the larger bottom of the two rectangles.
    grown.Union({-5, 5, 3, 30});
    EXPECT_EQ(grown.left, -5);
    EXPECT_EQ(grown.bottom, 30);
}

TEST(RectF, InsetAndGrownContainment)
{
    RectF r;
    r.SetPosSize(0, 0, 10, 10);
    struct Case {
        float x, y, m;
        bool inset, grown;
    };
    // Inset spans [2, 8) and grown spans [-2, 12): the lower bound is inclusive, the upper
    // exclusive.
    const Case cases[] = {
        {5, 5, 2, true, true},  {2, 5, 2, true, true},   {8, 5, 2, false, true},
        {-2, 5, 2, false, true}, {12, 5, 2, false, false}, {-2.5f, 5, 2, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.ContainsInset(c.x, c.y, c.m), c.inset) << c.x;
        EXPECT_EQ(r.ContainsGrown(c.x, c.y, c.m), c.grown) << c.x;
    }
    r.Include(-4, 12);
    EXPECT_EQ(r.left, -4.0f);
    EXPECT_EQ(r.bottom, 12.0f);
    EXPECT_EQ(r.right, 10.0f);
    // Shifts by fractions of the current size, 14 wide and 12 high: left -4 + 7 = 3, top 0 - 12 =
    // -12.
    r.ShiftFraction(0.5f, -1.0f);
    EXPECT_EQ(r.left, 3.0f);
    EXPECT_EQ(r.top, -12.0f);
}

TEST(Matrix, OperationCalledLastAppliesLast)
{
    Matrix m;
    m.Translate(1, 0, 0);
    m.RotateZ(0.5f);
    // (0,0,0) moves to (1,0,0), then turns a quarter to (0,1,0).
    ExpectNear(m.TransformCoord({0, 0, 0}), {0, 1, 0});

    Matrix other;
    other.RotateZ(0.5f);
    other.Translate(1, 0, 0);
    // Rotating first leaves the origin in place, then the translation moves it to (1, 0, 0).
    ExpectNear(other.TransformCoord({0, 0, 0}), {1, 0, 0});

    // RotateZ turns like Vec3::RotateXY.
    Vec3 p{2, -3, 1};
    Matrix turn;
    turn.RotateZ(0.3f);
    Vec3 rotated = p;
    rotated.RotateXY(0.3f);
    ExpectNear(turn.TransformCoord(p), rotated);

    Matrix scaled;
    scaled.Scale(2, 3, 4);
    // Mirror flips x and z after the scale, turning (2, 3, 4) into (-2, 3, -4).
    scaled.Mirror(true, false, true);
    ExpectNear(scaled.TransformCoord({1, 1, 1}), {-2, 3, -4});
}

// Zero angles, a unit scale and no mirroring must leave every bit of the matrix unchanged.
TEST(Matrix, NeutralOperationsLeaveTheMatrixBitForBit)
{
    const Matrix original = Sample();
    Matrix m = original;
    m.RotateX(0.0f);
    m.RotateY(0.0f);
    m.RotateZ(0.0f);
    m.ScaleUniform(1.0f);
    m.Mirror(false, false, false);
    EXPECT_TRUE(BitEqual(m, original));
}

TEST(Matrix, InverseUndoesTheTransformAndSingularGivesIdentity)
{
    const Matrix m = Sample();
    Matrix product = m * m.Inverse();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-5f);
    }
    Vec3 p{4, -7, 2};
    ExpectNear(m.Inverse().TransformCoord(m.TransformCoord(p)), p, 1e-4f);

    Matrix flat = Sample();
    // A zero z scale makes the matrix singular. Both Inverse and Invert must then give the
    // identity.
    flat.Scale(1, 1, 0);
    EXPECT_TRUE(BitEqual(flat.Inverse(), Matrix()));
    flat.Invert();
    EXPECT_TRUE(BitEqual(flat, Matrix()));
}

TEST(Matrix, FromDirectionTurnsAModelFacingMinusYToTheDirection)
{
    // The model's own -y facing needs no turn, so the result is exactly the identity.
    EXPECT_TRUE(BitEqual(Matrix::FromDirection({0, -1, 0}), Matrix()));
    const Vec3 directions[] = {{1, 0, 0}, {0, 1, 0}, {-1, -1, 0}, {3, 0, -4}, {0, -2, 2}, {1, 2, 3}};
    for (const Vec3& dir : directions) {
        Vec3 unit = dir;
        unit.Normalize();
        // Directions of any length turn -y onto the normalized direction.
        ExpectNear(Matrix::FromDirection(dir).TransformCoord({0, -1, 0}), unit);
    }
}

TEST(Matrix, CameraAndProjectionsMapToClipSpace)
{
    // The camera looks from above and behind at the origin with -y up.
    const float distance = 100.0f;
    const float tilt = 0.5f;
    // The eye is 100 units from the origin, raised by sin 0.5 and set back by cos 0.5.
    Vec3 eye{0, distance * std::sin(tilt), distance * std::cos(tilt)};
    Matrix view = Matrix::LookAtLH(eye, {0, 0, 0}, {0, -1, 0});
    ExpectNear(view.TransformCoord(eye), {0, 0, 0}, 1e-4f);
    // In view space the camera looks down +z, so the origin lies at depth 100.
    ExpectNear(view.TransformCoord({0, 0, 0}), {0, 0, distance}, 1e-4f);
    EXPECT_GT(view.TransformCoord({10, 0, 0}).x, 0.0f) << "+x stays to the right";

    const float nearZ = 50.0f;
    const float farZ = 150.0f;
    Matrix projection = Matrix::PerspectiveFovLH(0.8f, 4.0f / 3.0f, nearZ, farZ);
    // Depth maps linearly in clip space, with near at 0 and far at 1.
    ExpectNear(projection.TransformCoord({0, 0, nearZ}), {0, 0, 0});
    ExpectNear(projection.TransformCoord({0, 0, farZ}), {0, 0, 1});
    float halfHeight = nearZ * std::tan(0.4f);
    // At the near plane the half height is near × tan(fov / 2), and the half width is that times
    // the aspect ratio. That corner lands at (1, 1).
    ExpectNear(projection.TransformCoord({halfHeight * 4.0f / 3.0f, halfHeight, nearZ}), {1, 1, 0});

    Matrix offCenter = Matrix::PerspectiveOffCenterLH(-0.5f, 0.5f, -0.5f, 0.5f, 1.0f, 20.0f);
    ExpectNear(offCenter.TransformCoord({-0.5f, -0.5f, 1.0f}), {-1, -1, 0});
    // At z = 20 the frustum edge spreads to 0.5 × 20 = 10, so (10, 10) sits on the top-right
    // corner.
    ExpectNear(offCenter.TransformCoord({10.0f, 10.0f, 20.0f}), {1, 1, 1});

    // Pixel space with y down onto clip space.
    Matrix ortho = Matrix::OrthoOffCenterLH(0, 640, 480, 0, 0, 1);
    // Top is 0 and bottom is 480, so pixel row 0 maps to clip y = +1.
    ExpectNear(ortho.TransformCoord({0, 0, 0}), {-1, 1, 0});
    ExpectNear(ortho.TransformCoord({640, 480, 1}), {1, -1, 1});
}

} // namespace
} // namespace vorn2
