/*
 * Fixes the conventions of the 4x4 matrix: column-major storage, column vectors with the
 * translation in the last column, and products whose right-hand factor acts first. Composition is
 * checked against the quaternion and vector operations, so a change of convention on either side
 * shows up here. Inverses are checked by multiplying back to identity, and projections by sending
 * known corners of the view volume to the corners of a cube from -1 to 1. Projections look down
 * -z, while LookAt turns +z toward its target.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "MathTestUtil.h"
#include "engine/math/Matrix4x4.h"

namespace engine {
namespace {

using testing_math::Near;
using testing_math::SameRotation;

::testing::AssertionResult NearMatrix(const Matrix4x4& a, const Matrix4x4& b, float tolerance) {
  // The tolerance is absolute and applies to each element. The search ends at the first one
  // outside it, and both matrices are printed in full.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (std::fabs(a(r, c) - b(r, c)) > tolerance)
        return ::testing::AssertionFailure() << "element (" << r << ", " << c << ") differs:\n"
                                             << a << "vs\n" << b;
  return ::testing::AssertionSuccess();
}

TEST(Matrix4x4, ElementAccessIsRowColumnOverColumnMajorStorage) {
  Matrix4x4 m = Matrix4x4::Translate(Vector3(5, 6, 7));
  EXPECT_EQ(m(0, 3), 5.0f);
  EXPECT_EQ(m(2, 3), 7.0f);
  // The flat index is row + 4 * column, so element (0, 3) is data[12] and (1, 3) is data[13].
  EXPECT_EQ(m.data[12], 5.0f);
  EXPECT_EQ(m[13], 6.0f);
  EXPECT_EQ(m.GetColumn(3), Vector4(5, 6, 7, 1));
  EXPECT_EQ(m.GetRow(0), Vector4(1, 0, 0, 5));
  EXPECT_EQ(m.GetPosition(), Vector3(5, 6, 7));
  m.SetColumn(1, Vector4(1, 2, 3, 4));
  EXPECT_EQ(m(2, 1), 3.0f);
  m.SetRow(3, Vector4(9, 8, 7, 6));
  EXPECT_EQ(m(3, 0), 9.0f);
  EXPECT_EQ(m(3, 3), 6.0f);
  // An index past the end throws for columns as well as for flat access.
  EXPECT_THROW(m.GetColumn(4), std::out_of_range);
  EXPECT_THROW(m[16], std::out_of_range);

  EXPECT_TRUE(Matrix4x4::identity().isIdentity());
  EXPECT_FALSE(m.isIdentity());
  // A default-constructed matrix is all zeros, not identity, so code that needs identity has to
  // ask for it.
  EXPECT_EQ(Matrix4x4(), Matrix4x4::zero());
  EXPECT_EQ(Matrix4x4::Rotate(Quaternion::identity()), Matrix4x4::identity());
}

TEST(Matrix4x4, ProductAppliesTheRightHandMatrixFirst) {
  Matrix4x4 t = Matrix4x4::Translate(Vector3(1, 2, 3));
  Matrix4x4 s = Matrix4x4::Scale(Vector3(2, 2, 2));
  // Here the scale acts first: (1, 1, 1) becomes (2, 2, 2) and then moves to (3, 4, 5). The
  // swapped product below moves first and doubles (2, 3, 4).
  EXPECT_EQ((t * s).MultiplyPoint3x4(Vector3::one()), Vector3(3, 4, 5));
  EXPECT_EQ((s * t).MultiplyPoint3x4(Vector3::one()), Vector3(4, 6, 8));
  EXPECT_EQ(t * Vector4(1, 1, 1, 1), Vector4(2, 3, 4, 1));
  // With w = 0 the translation column drops out, which is how directions differ from points.
  EXPECT_EQ(t * Vector4(1, 1, 1, 0), Vector4(1, 1, 1, 0));
  EXPECT_EQ(t.MultiplyVector(Vector3::one()), Vector3::one());
}

TEST(Matrix4x4, TRSMatchesScaleThenRotateThenMove) {
  const Vector3 position(1, -2, 3), scale(2, 0.5f, -3);
  const Quaternion rotation = Quaternion::Euler(20, 130, -45);
  Matrix4x4 m = Matrix4x4::TRS(position, rotation, scale);
  for (const Vector3& v : {Vector3(1, 0, 0), Vector3(0.2f, -4, 7), Vector3(-1, 1, 1)}) {
    // The expected point is built without any matrix, so the test does not merely compare the
    // matrix code with itself.
    Vector3 expected = position + rotation * Vector3::Scale(scale, v);
    EXPECT_TRUE(Near(m.MultiplyPoint3x4(v), expected));
    // The bottom row of a TRS matrix gives w = 1, so the variant that divides by w must agree with
    // the affine one.
    EXPECT_TRUE(Near(m.MultiplyPoint(v), expected));
    EXPECT_TRUE(Near(m.MultiplyVector(v), rotation * Vector3::Scale(scale, v)));
  }
  EXPECT_TRUE(NearMatrix(m, Matrix4x4::Translate(position) * Matrix4x4::Rotate(rotation) *
                                Matrix4x4::Scale(scale), 1e-5f));
  // Forward column of a quarter turn about up is right.
  EXPECT_EQ(Matrix4x4::Rotate(Quaternion::AngleAxis(90, Vector3::up())).GetColumn(2), Vector4(1, 0, 0, 0));
}

TEST(Matrix4x4, RotationAndLossyScaleOfATRS) {
  const Quaternion rotation = Quaternion::Euler(-35, 60, 10);
  Matrix4x4 m = Matrix4x4::TRS(Vector3(4, 5, 6), rotation, Vector3(2, 3, 4));
  EXPECT_TRUE(SameRotation(m.rotation(), rotation));
  EXPECT_TRUE(Near(m.lossyScale(), Vector3(2, 3, 4)));
  // A quaternion cannot hold a mirror, so the decomposition has to leave the sign in the scale.
  // With the mirror on x, the sign must come back on x and the rotation stay unchanged.
  Matrix4x4 mirrored = Matrix4x4::TRS(Vector3::zero(), rotation, Vector3(-2, 3, 4));
  EXPECT_TRUE(SameRotation(mirrored.rotation(), rotation));
  EXPECT_TRUE(Near(mirrored.lossyScale(), Vector3(-2, 3, 4)));
}

TEST(Matrix4x4, InverseTimesMatrixIsIdentity) {
  Matrix4x4 dense;
  const float values[16] = {2, 1, 0, 3, -1, 4, 2, 0, 0, 5, 1, 1, 3, 0, -2, 7};
  // The values fill the storage in order, so each group of four is a column, not a row. No row or
  // column has a special form that a shortcut for affine matrices could rely on.
  for (int i = 0; i < 16; ++i) dense.data[i] = values[i];
  const Matrix4x4 cases[] = {
      Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::Euler(10, 20, 30), Vector3(1, 2, 0.5f)),
      Matrix4x4::TRS(Vector3(-100, 0, 40), Quaternion::Euler(80, -170, 5), Vector3(-1, 1, 3)),
      Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.3f, 1000),
      Matrix4x4::Ortho(-960, 960, -540, 540, 0.1f, 100),
      dense,
  };
  for (const Matrix4x4& m : cases) {
    // Both sides are multiplied out, once through the member and once through the static function.
    EXPECT_TRUE(NearMatrix(m.inverse() * m, Matrix4x4::identity(), 1e-4f));
    EXPECT_TRUE(NearMatrix(m * Matrix4x4::Inverse(m), Matrix4x4::identity(), 1e-4f));
  }
  Matrix4x4 t = Matrix4x4::Translate(Vector3(1, 2, 3));
  EXPECT_TRUE(NearMatrix(t.inverse(), Matrix4x4::Translate(Vector3(-1, -2, -3)), 1e-6f));
}

TEST(Matrix4x4, SingularMatrixHasNoInverse) {
  // Zero scale on x flattens space onto a plane, so the determinant is 0 and nothing can undo it.
  // TryInverse reports this by returning false, while inverse() returns the zero matrix.
  Matrix4x4 flat = Matrix4x4::Scale(Vector3(0, 1, 1));
  Matrix4x4 out = Matrix4x4::identity();
  EXPECT_FALSE(flat.TryInverse(out));
  EXPECT_EQ(flat.inverse(), Matrix4x4::zero());
  EXPECT_FLOAT_EQ(flat.determinant(), 0.0f);
  EXPECT_FLOAT_EQ(Matrix4x4::Scale(Vector3(2, 3, 4)).determinant(), 24.0f);
}

TEST(Matrix4x4, TransposeSwapsRowsAndColumns) {
  Matrix4x4 m = Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::Euler(5, 6, 7), Vector3::one());
  Matrix4x4 t = m.transpose();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(t(r, c), m(c, r));
  // Transposing only moves elements, so exact equality is right here and a second transpose must
  // restore the original.
  EXPECT_EQ(Matrix4x4::Transpose(t), m);
}

TEST(Matrix4x4, PerspectiveMapsTheFrustumCornersToTheClipCube) {
  // fov 90: the near plane at z = -1 spans y -1..1 and, with aspect 2, x -2..2.
  Matrix4x4 p = Matrix4x4::Perspective(90, 2, 1, 100);
  EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(2, 1, -1)), Vector3(1, 1, -1)));
  EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(-2, -1, -1)), Vector3(-1, -1, -1)));
  // At the far plane the view is 100 times as wide as at the near plane, so x reaches 200 and y
  // 100. Dividing by w = 100 brings the corner back to (1, 1, 1).
  EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(200, 100, -100)), Vector3(1, 1, 1)));
  EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(-200, 100, -100)), Vector3(-1, 1, 1)));
  EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(0, 0, -1)), Vector3(0, 0, -1)));
  EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(0, 0, -100)), Vector3(0, 0, 1), 1e-3f));
  // The -1 in the bottom row makes w equal to -z, the distance in front of the viewer. The 0
  // beside it keeps w free of any constant part.
  EXPECT_EQ(p(3, 2), -1.0f);
  EXPECT_EQ(p(3, 3), 0.0f);

  // fov 60 at near 0.3: half height 0.3 * tan(30) = 0.173205.
  Matrix4x4 q = Matrix4x4::Perspective(60, 1, 0.3f, 1000);
  EXPECT_TRUE(Near(q.MultiplyPoint(Vector3(0.173205f, 0.173205f, -0.3f)), Vector3(1, 1, -1)));

  // The frustum is given the same near rectangle, -2..2 by -1..1, so it must produce the same
  // matrix.
  EXPECT_TRUE(NearMatrix(Matrix4x4::Frustum(-2, 2, -1, 1, 1, 100), p, 1e-6f));
}

TEST(Matrix4x4, OrthoMapsTheBoxToTheClipCube) {
  Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -3, 3, 0.5f, 10);
  EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(-4, -3, -0.5f)), Vector3(-1, -1, -1)));
  EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(4, 3, -10)), Vector3(1, 1, 1)));
  // Depth is linear here, so the midpoint (0.5 + 10) / 2 = 5.25 lands on 0.
  EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(0, 0, -5.25f)), Vector3(0, 0, 0)));
  Matrix4x4 offCentre = Matrix4x4::Ortho(0, 1920, 0, 1080, -1, 1);
  // y = 270 is a quarter of the height: 2 * 270 / 1080 - 1 = -0.5.
  EXPECT_TRUE(Near(offCentre.MultiplyPoint3x4(Vector3(960, 270, 0)), Vector3(0, -0.5f, 0)));
}

TEST(Matrix4x4, LookAtPointsForwardAtTheTarget) {
  Matrix4x4 m = Matrix4x4::LookAt(Vector3(1, 1, 1), Vector3(4, 1, 5), Vector3::up());
  // The offset to the target is (3, 0, 4) with length 5, so the forward direction is (0.6, 0,
  // 0.8). Going 5 units along local forward must then end on the target itself, which shows that
  // the matrix maps local space to world space.
  EXPECT_TRUE(Near(m.MultiplyVector(Vector3::forward()), Vector3(0.6f, 0, 0.8f)));
  EXPECT_TRUE(Near(m.MultiplyPoint3x4(Vector3::forward() * 5), Vector3(4, 1, 5)));
}

TEST(Matrix4x4, ToStringPrintsRows) {
  std::string text = Matrix4x4::Translate(Vector3(1, 2, 3)).ToString();
  EXPECT_EQ(text.substr(0, text.find('\n')), "1.00000\t0.00000\t0.00000\t1.00000");
  // Four line breaks for four rows mean that the last row ends with one too.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
}

}  // namespace
}  // namespace engine
