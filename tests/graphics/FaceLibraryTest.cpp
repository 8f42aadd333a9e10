/*
 * Tests that FaceLibrary resolves references of the form set name, slash, face name to a rectangle
 * in a face texture, falling back to the set's face named default, or to an empty rectangle when
 * no set or face can be found. The fixture writes several set files into a temporary game folder,
 * one in a subfolder and one outside Tex/Face, and gives the resource hub a null device and a fake
 * image loader. The second test shows that a set is read from disk once, even when it is missing,
 * until the hub clears everything.
 */
#include "graphics/FaceLibrary.h"

#include "resources/ResourceHub.h"
#include "tests/support/FakeImages.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace vorn2 {
namespace {

class FaceLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Write("Tex/Face/Face.png", "faces");
        folder.Write("Tex/Face/Face.xml", "<Face><File path='Tex/Face/Face.png'>"
                                          "<Plane name='default' x='0' y='0' w='64' h='64'/>"
                                          "<Plane name='leon' x='64' y='0' w='64' h='64'/>"
                                          "</File></Face>");
        folder.Write("Tex/Face/Sub/Small.xml", "<Face><File path='Tex/Face/Face.png'>"
                                               "<Plane name='default' x='0' y='128' w='32' h='32'/>"
                                               "</File></Face>");
        folder.Write("Tex/Face/NoDefault.xml", "<Face><File path='Tex/Face/Face.png'>"
                                               "<Plane name='only' x='8' y='8' w='8' h='8'/>"
                                               "</File></Face>");
        folder.Write("Outside.xml", "<Face><File path='Tex/Face/Face.png'>"
                                    "<Plane name='default' x='1' y='1' w='1' h='1'/>"
                                    "</File></Face>");
        // The hub reads the XML written above from this folder, so the folder must be set before
        // any GetFace call.
        SetGameFolder(folder.Path());
        hub.SetDevice(device.get());
        hub.Images().SetLoader(images.Loader());
    }
    // Puts the game folder back to the working directory so later tests don't read the removed
    // temporary folder.
    void TearDown() override { SetGameFolder("."); }

    tests::TempFolder folder;
    std::unique_ptr<NullGfxDevice> device = tests::MakeNullDevice();
    tests::FakeImages images; // its loader is used by the hub's thread until the hub is gone
    // Members are destroyed in reverse order, so the hub, declared after images, is gone before
    // the loader it uses.
    ResourceHub hub;
};

TEST_F(FaceLibraryTest, ReferencesFindTheFaceOrTheSetsDefault)
{
    struct Case {
        const char* reference;
        // A negative x marks a reference expected to give an empty rectangle with no texture.
        int x; // -1: the empty rectangle
        int y;
    };
    const Case cases[] = {
        {"Face/leon", 64, 0},
        {"Face/nobody", 0, 0},
        {"Face", 0, 0},
        {"Face/", 0, 0},
        {"Face/leon/extra", 64, 0},
        {"Face//leon", 0, 0},
        {"Sub\\Small/leon", 0, 128}, // "\" in a set name reaches a subfolder
        {"NoDefault/only", 8, 8},
        {"NoDefault/other", -1, 0},
        {"face/leon", 64, 0}, // the file is found whatever its case; the set is kept under this name
        {"Missing/leon", -1, 0},
        {"", -1, 0},
        {"/leon", -1, 0},
        {"../../Outside", -1, 0},
    };
    FaceLibrary& faces = hub.Faces();
    for (const Case& c : cases) {
        TexRect face;
        // A width of 99 shows whether a failed lookup really clears the rectangle to zero size.
        face.w = 99;
        faces.GetFace(face, c.reference);
        if (c.x < 0) {
            EXPECT_EQ(face.w, 0) << c.reference;
            EXPECT_EQ(face.h, 0) << c.reference;
            EXPECT_FALSE(face.texture) << c.reference;
            continue;
        }
        EXPECT_EQ(face.x, c.x) << c.reference;
        EXPECT_EQ(face.y, c.y) << c.reference;
        EXPECT_GT(face.w, 0) << c.reference;
        EXPECT_TRUE(face.texture) << c.reference;
    }
}

TEST_F(FaceLibraryTest, SetsAreReadOnceUntilCleared)
{
    FaceLibrary& faces = hub.Faces();
    TexRect face;
    faces.GetFace(face, "Later/x");
    EXPECT_FALSE(face.texture);
    // A set that fails to load is still kept, empty, so later lookups don't read the disk again.
    ASSERT_NE(faces.FindSet("Later"), nullptr); // kept empty: not tried again

    folder.Write("Tex/Face/Later.xml", "<Face><File path='Tex/Face/Face.png'>"
                                       "<Plane name='default' x='5' y='5' w='5' h='5'/></File></Face>");
    faces.GetFace(face, "Later/x");
    EXPECT_FALSE(face.texture);

    faces.GetFace(face, "Face/leon");
    EXPECT_EQ(face.x, 64);
    // The rewritten file drops default and moves leon, but the set already read keeps x 64.
    folder.Write("Tex/Face/Face.xml", "<Face><File path='Tex/Face/Face.png'>"
                                      "<Plane name='leon' x='1' y='2' w='3' h='4'/></File></Face>");
    faces.GetFace(face, "Face/leon");
    EXPECT_EQ(face.x, 64);

    // Clearing the hub drops all sets, so both are read again and now give the new rectangles.
    hub.ClearAll();
    EXPECT_EQ(faces.FindSet("Later"), nullptr);
    faces.GetFace(face, "Later/x");
    EXPECT_EQ(face.x, 5);
    faces.GetFace(face, "Face/leon");
    EXPECT_EQ(face.x, 1);
    EXPECT_EQ(face.h, 4);
}

} // namespace
} // namespace vorn2
