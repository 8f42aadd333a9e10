/*
 * Paints the sample game's pictures with Image and writes each one below the output folder, as PNG
 * except for the loading splash, which is BMP. Each Write function places fixed pieces at
 * hard-coded pixel positions in one atlas or a few small pictures, and the helpers each draw into
 * a given rectangle. The Looks records feed both DrawFace and DrawFrame, so a character's portrait
 * and animation frames share colours. Shapes drawn later cover earlier ones, so the order of calls
 * inside each function decides what shows. Fixed colours and a fixed speck seed give the same
 * pixels on every run.
 */
#include "tools/assetgen/Pictures.h"

#include "tools/assetgen/Image.h"

#include <string>

namespace vorn2 {
namespace {

constexpr Rgba kClear{};
constexpr Rgba kBlack = MakeRgba(0, 0, 0);
constexpr Rgba kWhite = MakeRgba(255, 255, 255);
constexpr Rgba kInk = MakeRgba(24, 20, 32);

// Looks of one character, shared by its face and its animation frames.
struct Looks {
  Rgba skin, hair, tunic, legs, weapon;
  // DrawFace and DrawFrame both switch on this value; any value other than 1 or 2 draws plain
  // hair.
  int headwear;  // 0 hair only, 1 hood, 2 helmet
  // When set, both drawers take their slime branch, which reads only skin.
  bool slime;
};

constexpr Looks kHero{MakeRgba(246, 204, 170), MakeRgba(150, 80, 30), MakeRgba(40, 90, 200), MakeRgba(70, 60, 50),
                      MakeRgba(210, 210, 230), 0, false};
constexpr Looks kMage{MakeRgba(240, 210, 180), MakeRgba(230, 220, 120), MakeRgba(120, 50, 160), MakeRgba(60, 40, 80),
                      MakeRgba(150, 100, 50), 1, false};
constexpr Looks kKnight{MakeRgba(230, 190, 160), MakeRgba(60, 50, 40), MakeRgba(150, 150, 165), MakeRgba(90, 90, 100),
                        MakeRgba(220, 220, 235), 2, false};
constexpr Looks kArcher{MakeRgba(236, 196, 160), MakeRgba(40, 120, 60), MakeRgba(60, 140, 70), MakeRgba(90, 70, 40),
                        MakeRgba(140, 90, 40), 0, false};
// Only skin is read for a slime; the other colours just fill the record.
constexpr Looks kSlime{MakeRgba(90, 200, 120), MakeRgba(60, 160, 90), MakeRgba(90, 200, 120), MakeRgba(90, 200, 120),
                       MakeRgba(90, 200, 120), 0, true};
constexpr Looks kElder{MakeRgba(232, 200, 176), MakeRgba(225, 225, 225), MakeRgba(150, 110, 60), MakeRgba(80, 60, 40),
                       MakeRgba(120, 80, 40), 0, false};

// Creates the parent folders and ignores any error there; a folder that could not be made shows up
// as WritePng failing.
bool Save(const Image& image, const std::filesystem::path& out, const char* relative) {
  std::filesystem::path path = out / relative;
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  return image.WritePng(path);
}

// A framed plate: a coloured body with a light top edge and a dark outline.
void Plate(Image& image, int x, int y, int w, int h, Rgba body) {
  // The highlight row and the outline come after the body so they lie over it; the highlight is
  // half-way to white.
  image.FillRect(x, y, w, h, body);
  image.FillRect(x + 1, y + 1, w - 2, 1, Mix(body, kWhite, 1, 2));
  image.FrameRect(x, y, w, h, kInk);
}

void DrawDigitStrip(Image& image, int y, Rgba colour) {
  for (int digit = 0; digit < 10; ++digit) {
    const char text[2] = {char('0' + digit), 0};
    // Digits sit 8 pixels apart starting at x = 1, so each 5-pixel glyph with its 1-pixel outline
    // spans 7 pixels, from digit*8 to digit*8+6, and rows y+1 to y+9 of the strip.
    image.DrawOutlinedText(digit * 8 + 1, y + 2, text, colour, kBlack);
  }
}

void DrawStar(Image& image, int cx, int cy, int r, Rgba colour) {
  // Two overlapping triangles, one upright and one wide, pointing down. With r = 7, integer
  // division gives the corners (cx, cy-7), (cx±4, cy+5) and the bar (cx±7, cy-2) down to (cx,
  // cy+3).
  image.FillTriangle(cx, cy - r, cx - r * 6 / 10, cy + r * 8 / 10, cx + r * 6 / 10, cy + r * 8 / 10, colour);
  image.FillTriangle(cx - r, cy - r * 3 / 10, cx + r, cy - r * 3 / 10, cx, cy + r * 5 / 10, colour);
}

void DrawArrow(Image& image, int x, int y, int size, bool up, Rgba colour) {
  int mid = x + size / 2;
  if (up) {
    // Inset 2 pixels at the top and left and 3 at the bottom and right, so the point lands inside
    // the square: size 12 uses x+2 to x+9.
    image.FillTriangle(mid, y + 2, x + 2, y + size - 3, x + size - 3, y + size - 3, colour);
  } else {
    image.FillTriangle(x + 2, y + 2, x + size - 3, y + 2, mid, y + size - 3, colour);
  }
}

void DrawPersonGlyph(Image& image, int cx, int top, Rgba colour) {
  // A head circle over a round body, 20 pixels tall from top.
  image.FillCircle(cx, top + 4, 4, colour);
  image.FillEllipse(cx, top + 14, 6, 6, colour);
}

// Battle-bar button: raised when up, sunken and lit when down.
void DrawToggle(Image& image, int x, int y, bool down, int symbol) {
  Rgba body = down ? MakeRgba(230, 170, 60) : MakeRgba(80, 90, 120);
  // The body fills the inner 30 x 30 and the 1-pixel ink frame takes the outside ring of the 32 x
  // 32 button.
  image.FillRect(x + 1, y + 1, 30, 30, body);
  image.FrameRect(x, y, 32, 32, kInk);
  // The top row is darkened when pressed and lightened when released, which gives the sunken and
  // raised looks.
  image.FillRect(x + 1, y + 1, 30, 1, down ? Mix(body, kBlack, 1, 3) : Mix(body, kWhite, 1, 2));
  Rgba mark = down ? kInk : kWhite;
  switch (symbol) {
  case 0:  // move (command mode): a unit's pawn and a dotted route to the
           // flag of its goal; no play triangle, which would read as
           // "resume" beside pause and fast
    image.FillCircle(x + 7, y + 12, 3, mark);
    image.FillEllipse(x + 7, y + 20, 4, 4, mark);
    image.FillRect(x + 2, y + 24, 11, 3, mark);
    image.FillRect(x + 14, y + 21, 2, 2, mark);
    image.FillRect(x + 17, y + 18, 2, 2, mark);
    image.FillRect(x + 20, y + 15, 2, 2, mark);
    image.FillRect(x + 23, y + 5, 2, 20, mark);
    image.FillRect(x + 20, y + 24, 8, 2, mark);
    image.FillRect(x + 25, y + 5, 5, 7, mark);
    break;
  case 1:  // stop: two bars
    image.FillRect(x + 9, y + 8, 5, 16, mark);
    image.FillRect(x + 18, y + 8, 5, 16, mark);
    break;
  default:  // speed: double arrow
    image.FillTriangle(x + 5, y + 9, x + 16, y + 16, x + 5, y + 23, mark);
    image.FillTriangle(x + 15, y + 9, x + 26, y + 16, x + 15, y + 23, mark);
    break;
  }
}

void DrawFace(Image& image, const Looks& looks, Rgba backdrop) {
  const int x = 0, y = 0;
  // Always draws at the origin of a 64 x 64 picture; WriteFaces pastes the result into place. The
  // backdrop fades from a third of the way to white at the top down to the plain colour.
  image.VerticalGradient(x, y, 64, 64, Mix(backdrop, kWhite, 1, 3), backdrop);
  if (looks.slime) {
    // A slime face draws only its body, shine and eyes, then frames and returns early.
    image.FillEllipse(x + 32, y + 42, 26, 20, looks.skin);
    image.FillEllipse(x + 24, y + 32, 8, 5, Mix(looks.skin, kWhite, 2, 3));
    image.FillEllipse(x + 24, y + 42, 4, 6, kInk);
    image.FillEllipse(x + 40, y + 42, 4, 6, kInk);
    image.FrameRect(x, y, 64, 64, kInk);
    return;
  }
  // The shoulder ellipse is centred on the bottom edge, so only its upper half shows.
  image.FillEllipse(x + 32, y + 64, 26, 14, looks.tunic);
  image.FillRect(x + 28, y + 42, 8, 10, looks.skin);
  image.FillEllipse(x + 32, y + 30, 16, 18, looks.skin);
  switch (looks.headwear) {
  case 1:
    // Hood: a cap over the head and two side flaps in the tunic colour, with a fringe of hair
    // under the cap.
    image.FillEllipse(x + 32, y + 20, 20, 14, looks.tunic);
    image.FillRect(x + 12, y + 20, 6, 26, looks.tunic);
    image.FillRect(x + 46, y + 20, 6, 26, looks.tunic);
    image.FillRect(x + 20, y + 22, 24, 4, looks.hair);
    break;
  case 2:
    image.FillEllipse(x + 32, y + 20, 18, 13, looks.weapon);
    image.FillRect(x + 14, y + 20, 36, 5, Mix(looks.weapon, kBlack, 1, 4));
    image.FillRect(x + 31, y + 6, 2, 14, Mix(looks.weapon, kBlack, 1, 3));
    break;
  default:
    image.FillEllipse(x + 32, y + 17, 18, 10, looks.hair);
    image.FillRect(x + 15, y + 16, 6, 16, looks.hair);
    image.FillRect(x + 43, y + 16, 6, 16, looks.hair);
    break;
  }
  // Eyes and mouth come after the headwear so a hood or helmet cannot cover them.
  image.FillRect(x + 24, y + 30, 4, 5, kInk);
  image.FillRect(x + 36, y + 30, 4, 5, kInk);
  image.FillRect(x + 29, y + 40, 6, 2, Mix(looks.skin, MakeRgba(180, 60, 60), 2, 3));
  image.FrameRect(x, y, 64, 64, kInk);
}

enum class Pose { Stop, Move1, Move2, Attack, Damage, Dead };

void DrawSlimeFrame(Image& image, int x, int y, const Looks& looks, Pose pose) {
  // The body ellipse is centred ry above bottom, so its lowest row is y+46 whatever the pose, and
  // squashing it keeps the slime on the ground.
  const int cx = x + 16, bottom = y + 47;
  int rx = 12, ry = 9;
  if (pose == Pose::Move1) {
    rx = 13;
    ry = 8;
  } else if (pose == Pose::Move2 || pose == Pose::Attack) {
    rx = 10;
    ry = 11;
  } else if (pose == Pose::Dead) {
    rx = 15;
    ry = 4;
  }
  Rgba body = pose == Pose::Damage ? Mix(looks.skin, MakeRgba(255, 60, 60), 1, 2) : looks.skin;
  if (pose == Pose::Dead) body = Mix(body, MakeRgba(90, 90, 90), 1, 2);
  image.FillEllipse(cx, bottom - ry, rx, ry, body);
  // The +1 keeps the shine's vertical radius above zero; FillEllipse draws nothing for a radius of
  // 0.
  image.FillEllipse(cx - rx / 3, bottom - ry - ry / 2, rx / 3, ry / 4 + 1, Mix(body, kWhite, 1, 2));
  if (pose != Pose::Dead) {
    image.FillRect(cx - 5, bottom - ry - 2, 2, 3, kInk);
    image.FillRect(cx + 3, bottom - ry - 2, 2, 3, kInk);
  }
}

// One 32 x 48 animation frame with the figure standing on the bottom centre,
// facing right.
void DrawFrame(Image& image, int x, int y, const Looks& looks, Pose pose) {
  if (looks.slime) {
    DrawSlimeFrame(image, x, y, looks, pose);
    return;
  }
  // The figure's centre line; leg, tunic, head and arm offsets are all measured from it.
  const int cx = x + 15;
  if (pose == Pose::Dead) {
    // Dead: the figure lies along the bottom with its head on the left, and nothing else is drawn.
    image.FillRect(x + 4, y + 42, 20, 5, looks.tunic);
    image.FillRect(x + 22, y + 43, 6, 4, looks.legs);
    image.FillCircle(x + 6, y + 42, 4, looks.skin);
    image.FillRect(x + 2, y + 38, 6, 3, looks.hair);
    return;
  }
  // Damage leans the upper body back (left) by 3, an attack leans it forward by 2; the legs stay
  // put.
  const int lean = pose == Pose::Damage ? -3 : pose == Pose::Attack ? 2 : 0;
  int legA = 0, legB = 0;
  if (pose == Pose::Move1) {
    legA = -3;
    legB = 3;
  } else if (pose == Pose::Move2) {
    legA = 3;
    legB = -3;
  }
  // The legs are drawn first so that the tunic covers their tops; Move1 and Move2 swap the stride.
  image.FillRect(cx - 4 + legA, y + 36, 3, 11, looks.legs);
  image.FillRect(cx + 1 + legB, y + 36, 3, 11, looks.legs);
  image.FillRect(cx - 6 + lean, y + 21, 12, 16, looks.tunic);
  image.FillRect(cx - 6 + lean, y + 34, 12, 2, Mix(looks.tunic, kBlack, 1, 3));
  const int headX = cx + lean, headY = y + 14;
  image.FillCircle(headX, headY, 6, looks.skin);
  switch (looks.headwear) {
  case 1:
    image.FillEllipse(headX, headY - 4, 8, 5, looks.tunic);
    image.FillTriangle(headX - 3, headY - 8, headX + 3, headY - 8, headX - 6, headY - 16, looks.tunic);
    break;
  case 2:
    image.FillEllipse(headX, headY - 3, 7, 5, looks.weapon);
    image.FillRect(headX - 7, headY - 2, 14, 2, Mix(looks.weapon, kBlack, 1, 4));
    break;
  default:
    image.FillEllipse(headX, headY - 4, 7, 4, looks.hair);
    break;
  }
  // A single eye right of centre, because the frames face right.
  image.FillRect(headX + 2, headY - 1, 2, 2, kInk);
  if (pose == Pose::Attack) {
    // Attack raises the arm and swings the weapon up to y+8; other poses hold it lower and angled.
    image.FillRect(cx + 5 + lean, y + 24, 7, 3, looks.skin);
    image.Line(cx + 11 + lean, y + 25, cx + 16 + lean, y + 8, looks.weapon, 2);
  } else {
    image.FillRect(cx + 5 + lean, y + 23, 3, 10, looks.skin);
    image.Line(cx + 7 + lean, y + 32, cx + 12 + lean, y + 18, looks.weapon, 2);
  }
  if (pose == Pose::Damage) {
    // Two short yellow strokes at the top right mark the hit.
    image.Line(x + 26, y + 6, x + 30, y + 2, MakeRgba(255, 240, 80), 1);
    image.Line(x + 24, y + 10, x + 30, y + 10, MakeRgba(255, 240, 80), 1);
  }
}

void DrawItemIcon(Image& image, int x, int y, int kind) {
  // Each icon fits a 24 x 24 cell at (x, y); the kinds 0 to 10 are listed, and every other kind
  // draws the hourglass.
  const Rgba steel = MakeRgba(210, 215, 230), wood = MakeRgba(150, 95, 45), gold = MakeRgba(240, 200, 60);
  switch (kind) {
  case 0:  // sword
    image.Line(x + 5, y + 19, x + 18, y + 4, steel, 3);
    image.Line(x + 4, y + 13, x + 11, y + 20, gold, 2);
    image.Line(x + 3, y + 21, x + 6, y + 18, wood, 2);
    break;
  case 1:  // staff
    image.Line(x + 6, y + 21, x + 16, y + 7, wood, 2);
    image.FillCircle(x + 17, y + 6, 4, MakeRgba(120, 200, 255));
    break;
  case 2:  // bow
    image.FillEllipse(x + 10, y + 12, 6, 10, wood);
    image.FillEllipse(x + 8, y + 12, 5, 8, kClear);
    // Set rather than Blend: a transparent colour through Blend leaves a covered pixel as it was,
    // while Set writes alpha 0 into the column.
    for (int j = 0; j < 20; ++j) image.Set(x + 7, y + 2 + j, kClear);
    image.Line(x + 10, y + 2, x + 10, y + 21, MakeRgba(240, 240, 240), 1);
    break;
  case 3:  // armour
    image.FillRect(x + 5, y + 6, 14, 14, steel);
    image.FillRect(x + 2, y + 6, 4, 6, steel);
    image.FillRect(x + 18, y + 6, 4, 6, steel);
    image.FillRect(x + 9, y + 4, 6, 3, kClear);
    image.FrameRect(x + 5, y + 6, 14, 14, MakeRgba(90, 90, 110));
    break;
  case 4:  // robe
    image.FillTriangle(x + 12, y + 3, x + 3, y + 21, x + 20, y + 21, MakeRgba(130, 60, 170));
    image.FillRect(x + 10, y + 3, 4, 18, gold);
    break;
  case 5:  // ring
    image.FillCircle(x + 12, y + 14, 7, gold);
    image.FillCircle(x + 12, y + 14, 4, kClear);
    image.FillCircle(x + 12, y + 6, 3, MakeRgba(220, 40, 80));
    break;
  case 6:  // potion
    image.FillRect(x + 10, y + 3, 4, 5, MakeRgba(200, 200, 220));
    image.FillCircle(x + 12, y + 14, 7, MakeRgba(230, 60, 80));
    image.FillCircle(x + 10, y + 12, 2, MakeRgba(255, 200, 200));
    break;
  case 7:  // book
    image.FillRect(x + 4, y + 4, 16, 17, MakeRgba(40, 80, 160));
    image.FillRect(x + 17, y + 5, 2, 15, MakeRgba(240, 240, 220));
    image.FillRect(x + 8, y + 9, 6, 2, gold);
    break;
  case 8:  // medal
    image.FillTriangle(x + 7, y + 2, x + 12, y + 11, x + 9, y + 2, MakeRgba(200, 40, 40));
    image.FillTriangle(x + 17, y + 2, x + 12, y + 11, x + 15, y + 2, MakeRgba(40, 40, 200));
    image.FillCircle(x + 12, y + 15, 6, gold);
    DrawStar(image, x + 12, y + 15, 3, MakeRgba(255, 250, 200));
    break;
  case 9:  // key
    image.FillCircle(x + 7, y + 12, 5, gold);
    image.FillCircle(x + 7, y + 12, 2, kClear);
    image.FillRect(x + 11, y + 11, 10, 3, gold);
    image.FillRect(x + 17, y + 14, 2, 4, gold);
    break;
  case 10:  // seed
    image.FillEllipse(x + 12, y + 14, 6, 8, MakeRgba(160, 110, 50));
    image.Line(x + 12, y + 6, x + 16, y + 2, MakeRgba(60, 170, 60), 2);
    break;
  default:  // hourglass
    // Two triangles meet at (x+12, y+12) between a wooden bar at the top and one at the bottom.
    image.FillTriangle(x + 5, y + 3, x + 19, y + 3, x + 12, y + 12, MakeRgba(230, 210, 150));
    image.FillTriangle(x + 5, y + 21, x + 19, y + 21, x + 12, y + 12, MakeRgba(230, 210, 150));
    image.FillRect(x + 4, y + 2, 16, 2, wood);
    image.FillRect(x + 4, y + 21, 16, 2, wood);
    break;
  }
}

void DrawSkillIcon(Image& image, int x, int y, int kind) {
  // Icons fill 32 x 32 cells, and most shapes are placed about the cell's centre.
  const int cx = x + 16, cy = y + 16;
  switch (kind) {
  case 0:  // slash
    image.Line(x + 8, y + 24, x + 24, y + 8, MakeRgba(240, 240, 255), 3);
    image.Line(x + 12, y + 26, x + 26, y + 12, MakeRgba(160, 200, 255), 1);
    break;
  case 1:  // fire
    image.FillEllipse(cx, cy + 4, 7, 7, MakeRgba(240, 90, 30));
    image.FillTriangle(cx - 7, cy + 3, cx + 7, cy + 3, cx, cy - 10, MakeRgba(240, 90, 30));
    image.FillEllipse(cx, cy + 5, 3, 4, MakeRgba(255, 230, 90));
    break;
  case 2:  // heal
    image.FillRect(cx - 3, cy - 9, 6, 18, MakeRgba(120, 240, 140));
    image.FillRect(cx - 9, cy - 3, 18, 6, MakeRgba(120, 240, 140));
    break;
  case 3:  // avoid
    image.Line(x + 8, y + 10, x + 24, y + 10, MakeRgba(200, 230, 255), 2);
    image.Line(x + 6, y + 16, x + 22, y + 16, MakeRgba(200, 230, 255), 2);
    image.Line(x + 10, y + 22, x + 26, y + 22, MakeRgba(200, 230, 255), 2);
    break;
  case 4:  // antitrap
    image.FillRect(x + 9, y + 10, 14, 12, MakeRgba(150, 100, 50));
    image.FrameRect(x + 9, y + 10, 14, 12, MakeRgba(240, 200, 60));
    image.Line(x + 7, y + 25, x + 25, y + 7, MakeRgba(240, 60, 60), 2);
    break;
  case 5:  // medical
    image.FillCircle(cx, cy, 9, MakeRgba(250, 250, 250));
    image.FillRect(cx - 2, cy - 6, 4, 12, MakeRgba(220, 40, 40));
    image.FillRect(cx - 6, cy - 2, 12, 4, MakeRgba(220, 40, 40));
    break;
  default:  // gurd_form: a shield
    image.FillRect(cx - 8, cy - 9, 16, 10, MakeRgba(200, 200, 215));
    image.FillTriangle(cx - 8, cy + 1, cx + 8, cy + 1, cx, cy + 11, MakeRgba(200, 200, 215));
    image.FillRect(cx - 1, cy - 7, 2, 14, MakeRgba(60, 90, 200));
    break;
  }
}

// 48 x 48 skin cut into 16-pixel corners, edges and centre.
void DrawSkinFrame(Image& image, Rgba body, Rgba rim) {
  // A 2-pixel rim, then a 1-pixel light line at inset 3, so each 16-pixel corner and edge piece
  // holds part of both borders.
  image.FillRect(0, 0, 48, 48, body);
  image.FrameRect(0, 0, 48, 48, rim, 2);
  image.FrameRect(3, 3, 42, 42, Mix(body, kWhite, 1, 3));
}

} // namespace

bool WriteSystemPlanes(const std::filesystem::path& out) {
  Image image(256, 256);
  // cursor, break, formbox. The cursor is stretched across whole rows, so it
  // changes only from top to bottom (a side edge would grow into a cap over
  // the row's first letter); its plane starts a texel inside, so that
  // filtering at its ends reads the band and not the neighbour.
  image.FillRect(0, 0, 32, 32, MakeRgba(255, 230, 120, 70));
  // The gold bands blend over the translucent fill: alpha 200 over 70 gives 200 + 70*55/255 = 215.
  image.FillRect(0, 0, 32, 2, MakeRgba(255, 220, 90, 200));
  image.FillRect(0, 30, 32, 2, MakeRgba(255, 220, 90, 200));
  image.FillRect(32, 0, 32, 32, MakeRgba(40, 40, 40, 140));
  // Line uses Set, so the cross replaces the dark fill with its own colour and alpha instead of
  // blending.
  image.Line(34, 2, 61, 29, MakeRgba(200, 60, 60, 200), 2);
  image.Line(61, 2, 34, 29, MakeRgba(200, 60, 60, 200), 2);
  image.FillRect(64, 0, 32, 32, MakeRgba(255, 255, 255, 40));
  image.FrameRect(64, 0, 32, 32, MakeRgba(200, 220, 255, 230));
  // shadow, white, glaydwn, chnew, new
  image.FillEllipse(112, 8, 16, 8, MakeRgba(0, 0, 0, 110));
  // Row 0 from x = 96: shadow at 96 to 127, an 8 x 8 white square at 128, the grey circle at 136
  // to 151 with the down arrow over it, the star at 160 and the NEW plate at 168 to 191.
  image.FillRect(128, 0, 8, 8, kWhite);
  image.FillCircle(144, 8, 8, MakeRgba(90, 90, 100, 200));
  DrawArrow(image, 136, 0, 16, false, MakeRgba(220, 220, 220));
  DrawStar(image, 160, 8, 7, MakeRgba(255, 220, 60));
  Plate(image, 168, 0, 24, 12, MakeRgba(220, 50, 50));
  // Three glyphs at 6 pixels each span x 170 to 186, inside the 24-pixel plate.
  image.DrawText(170, 3, "NEW", kWhite, 1);
  // scroll bar: top, bar, bottom
  Plate(image, 192, 0, 12, 12, MakeRgba(90, 100, 140));
  DrawArrow(image, 192, 0, 12, true, kWhite);
  Plate(image, 204, 0, 12, 12, MakeRgba(140, 150, 190));
  Plate(image, 216, 0, 12, 12, MakeRgba(90, 100, 140));
  DrawArrow(image, 216, 0, 12, false, kWhite);
  // party-division buttons: form, buy, stock, employ, training
  const Rgba buttons[5] = {MakeRgba(70, 120, 200), MakeRgba(200, 160, 50), MakeRgba(120, 90, 60), MakeRgba(70, 160, 90),
                           MakeRgba(180, 70, 70)};
  for (int i = 0; i < 5; ++i) {
    // Five 48 x 24 buttons fill x 0 to 239 in the band y 32 to 55.
    const int x = i * 48;
    Plate(image, x, 32, 48, 24, buttons[i]);
    switch (i) {
    case 0:
      for (int j = 0; j < 3; ++j) image.FillRect(x + 12 + j * 9, 38, 6, 12, kWhite);
      break;
    case 1:
      image.FillCircle(x + 24, 44, 7, MakeRgba(255, 230, 120));
      image.FrameRect(x + 22, 39, 4, 10, MakeRgba(150, 110, 30));
      break;
    case 2:
      image.FillRect(x + 15, 38, 18, 12, MakeRgba(200, 160, 110));
      image.FrameRect(x + 15, 38, 18, 12, kInk);
      break;
    case 3:
      DrawPersonGlyph(image, x + 20, 35, kWhite);
      image.FillRect(x + 28, 43, 8, 2, kWhite);
      image.FillRect(x + 31, 40, 2, 8, kWhite);
      break;
    default:
      image.Line(x + 14, 50, x + 32, 36, kWhite, 2);
      image.Line(x + 16, 36, x + 34, 50, kWhite, 2);
      break;
    }
  }
  // hit-point bars: frame and the four fills
  image.FillRect(0, 56, 34, 6, MakeRgba(0, 0, 0, 160));
  image.FrameRect(0, 56, 34, 6, MakeRgba(230, 230, 230));
  // The frame takes rows 56 to 61 and the four 32-pixel fills take rows 62 to 65.
  const Rgba fills[4] = {MakeRgba(70, 140, 255), MakeRgba(240, 70, 60), MakeRgba(80, 220, 100), MakeRgba(130, 130, 130)};
  for (int i = 0; i < 4; ++i) image.FillRect(i * 32, 62, 32, 4, fills[i]);
  // timer bar, full and empty
  image.VerticalGradient(0, 72, 128, 8, MakeRgba(255, 230, 120), MakeRgba(220, 120, 30));
  // The full bar takes rows 72 to 79 and the empty one rows 80 to 87, both 128 wide.
  image.FrameRect(0, 72, 128, 8, kInk);
  image.FillRect(0, 80, 128, 8, MakeRgba(40, 40, 50, 200));
  image.FrameRect(0, 80, 128, 8, kInk);
  // battle command bar: move, stop, speed, each released and pressed
  for (int symbol = 0; symbol < 3; ++symbol) {
    // Each symbol takes 64 pixels: released at symbol*64 and pressed 32 to its right, in rows 96
    // to 127.
    DrawToggle(image, symbol * 64, 96, false, symbol);
    DrawToggle(image, symbol * 64 + 32, 96, true, symbol);
  }
  // battlefield marker: a flag on a pole
  image.FillRect(200, 100, 2, 28, MakeRgba(120, 80, 40));
  image.FillTriangle(202, 100, 222, 106, 202, 112, MakeRgba(230, 40, 40));
  // damage digits: white, green, red and purple strips
  DrawDigitStrip(image, 136, kWhite);
  // The strips are 12 rows apart, starting at 136, so the four colours take rows 136 to 183 and 80
  // pixels of width.
  DrawDigitStrip(image, 148, MakeRgba(100, 255, 120));
  DrawDigitStrip(image, 160, MakeRgba(255, 90, 80));
  DrawDigitStrip(image, 172, MakeRgba(210, 120, 255));
  // party hit-point window: hp, hp at the escape mark, mp, mp with hp, a star, the down mark
  const Rgba partyBars[4] = {MakeRgba(80, 220, 100), MakeRgba(240, 200, 60), MakeRgba(70, 140, 255),
                             MakeRgba(170, 110, 240)};
  for (int i = 0; i < 4; ++i) image.VerticalGradient(i * 64, 188, 64, 8, partyBars[i], Mix(partyBars[i], kInk, 1, 2));
  DrawStar(image, 8, 208, 7, MakeRgba(255, 220, 60));
  image.Line(19, 203, 29, 213, MakeRgba(220, 40, 40), 3);
  image.Line(29, 203, 19, 213, MakeRgba(220, 40, 40), 3);
  // level up: a plate over a unit that gained a level
  Plate(image, 128, 136, 48, 16, MakeRgba(240, 180, 40));
  // The plate sits right of the 80-pixel digit strips, at x 128 to 175.
  image.DrawText(132, 141, "LV UP", kWhite, 1);
  // the command mode's route strip, stretched along its length: a bright core
  // between dark edges, the same on every row and on the rows just above and
  // below the plane, so that the ends of each stretch read the same texels
  image.FillRect(1, 222, 6, 20, MakeRgba(20, 30, 70));
  // The 4-pixel white core covers the middle of the 6-pixel dark strip and leaves one dark column
  // on each side, at x = 1 and x = 6.
  image.FillRect(2, 222, 4, 20, MakeRgba(255, 255, 255));
  return Save(image, out, "Tex/System/System.png");
}

bool WriteClearImage(const std::filesystem::path& out) {
  // Every pixel is fully transparent.
  Image image(16, 16, kClear);
  return Save(image, out, "Tex/System/Clear.png");
}

// The evening filter scripts lay over the scene (window/filter): warm at the
// top, fading to a clear bottom.
bool WriteDuskFilter(const std::filesystem::path& out) {
  Image image(64, 64, kClear);
  // Blending over the clear canvas copies each row's colour unmixed, so alpha runs from 96 at the
  // top to 24 at the bottom.
  image.VerticalGradient(0, 0, 64, 64, MakeRgba(255, 120, 40, 96), MakeRgba(120, 40, 90, 24));
  return Save(image, out, "Tex/System/Dusk.png");
}

bool WriteSplash(const std::filesystem::path& out) {
  Image image(320, 96);
  image.VerticalGradient(0, 0, 320, 96, MakeRgba(250, 250, 245), MakeRgba(200, 215, 240));
  image.FillRect(0, 70, 320, 3, MakeRgba(60, 90, 160));
  // The circles are translucent and blend over the opaque gradient, so the BMP, which keeps no
  // alpha, gets the composited colour.
  for (int i = 0; i < 8; ++i) image.FillCircle(200 + i * 15, 84, 3 + (i % 3), MakeRgba(80, 110, 180, 160));
  DrawStar(image, 296, 30, 14, MakeRgba(240, 190, 60));
  image.FrameRect(0, 0, 320, 96, MakeRgba(60, 90, 160), 2);
  // Written by WriteBmp rather than through Save, which handles PNG only, so the folder is made
  // here.
  std::filesystem::path path = out / "System/NowLoading.bmp";
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  return image.WriteBmp(path);
}

bool WriteFaces(const std::filesystem::path& out) {
  Image image(256, 128);
  const Looks silhouette{MakeRgba(120, 120, 140), MakeRgba(90, 90, 110), MakeRgba(90, 90, 110), kBlack, kBlack, 0, false};
  struct Portrait {
    const Looks* looks;
    Rgba backdrop;
  };
  const Portrait portraits[7] = {{&silhouette, MakeRgba(150, 150, 170)}, {&kHero, MakeRgba(120, 170, 230)},
                                 {&kMage, MakeRgba(190, 150, 220)},     {&kKnight, MakeRgba(170, 180, 190)},
                                 {&kArcher, MakeRgba(150, 210, 150)},   {&kSlime, MakeRgba(200, 230, 200)},
                                 {&kElder, MakeRgba(230, 200, 150)}};
  for (int i = 0; i < 7; ++i) {
    // Each face is drawn in its own 64 x 64 picture because DrawFace always paints at the origin.
    Image face(64, 64);
    DrawFace(face, *portraits[i].looks, portraits[i].backdrop);
    // Four faces a row: index 5 goes to (64, 64) and index 6 to (128, 64).
    image.Paste(face, (i % 4) * 64, (i / 4) * 64);
  }
  return Save(image, out, "Tex/Face/Face.png");
}

bool WriteCharacters(const std::filesystem::path& out) {
  Image image(256, 256);
  const Looks* rows[5] = {&kHero, &kMage, &kKnight, &kArcher, &kSlime};
  const Pose poses[6] = {Pose::Stop, Pose::Move1, Pose::Move2, Pose::Attack, Pose::Damage, Pose::Dead};
  for (int row = 0; row < 5; ++row) {
    // A grid of 32 x 48 frames, poses across and characters down, filling 192 x 240.
    for (int column = 0; column < 6; ++column) DrawFrame(image, column * 32, row * 48, *rows[row], poses[column]);
  }
  // the world-map marker: a banner
  image.FillRect(200, 8, 2, 38, MakeRgba(100, 70, 40));
  // The banner stands right of the frame grid, in column 200 onward, so it does not overlap any
  // frame.
  image.FillRect(202, 8, 16, 12, MakeRgba(40, 90, 200));
  DrawStar(image, 210, 14, 4, MakeRgba(255, 220, 80));
  image.FillEllipse(201, 46, 6, 2, MakeRgba(0, 0, 0, 100));
  return Save(image, out, "Tex/Chara/Chara.png");
}

bool WriteItemIcons(const std::filesystem::path& out) {
  Image image(128, 96);
  // Five 24-pixel cells a row, so the 12 icons take three rows and the last, kind 11, lands at
  // (24, 48).
  for (int kind = 0; kind < 12; ++kind) DrawItemIcon(image, (kind % 5) * 24, (kind / 5) * 24, kind);
  return Save(image, out, "Tex/System/Icon.png");
}

bool WriteSkillPlanes(const std::filesystem::path& out) {
  Image image(256, 64);
  const Rgba kinds[3] = {MakeRgba(200, 60, 50), MakeRgba(50, 100, 200), MakeRgba(60, 160, 80)};
  for (int i = 0; i < 3; ++i) {
    // Each kind plate darkens toward the top inside a 2-pixel light frame.
    image.VerticalGradient(i * 32 + 1, 1, 30, 30, Mix(kinds[i], kBlack, 1, 2), kinds[i]);
    image.FrameRect(i * 32, 0, 32, 32, Mix(kinds[i], kWhite, 1, 2), 2);
  }
  for (int level = 1; level <= 4; ++level) {
    // Level plates 1 to 4 sit at x 96 to 143; a digit drawn 4 pixels in spans x+4 to x+8 of the
    // 12-pixel plate.
    const int x = 96 + (level - 1) * 12;
    Plate(image, x, 0, 12, 12, MakeRgba(40, 40, 60));
    const char text[2] = {char('0' + level), 0};
    image.DrawText(x + 4, 3, text, MakeRgba(255, 230, 120), 1);
  }
  // Seven skill icons along the lower band, x 0 to 223 and y 32 to 63.
  for (int kind = 0; kind < 7; ++kind) DrawSkillIcon(image, kind * 32, 32, kind);
  return Save(image, out, "Tex/System/Skill.png");
}

bool WriteWindowSkins(const std::filesystem::path& out) {
  Image blue(48, 48), brown(48, 48), green(48, 48);
  DrawSkinFrame(blue, MakeRgba(30, 40, 90, 220), MakeRgba(200, 210, 240));
  DrawSkinFrame(brown, MakeRgba(70, 50, 30, 220), MakeRgba(230, 200, 140));
  DrawSkinFrame(green, MakeRgba(20, 70, 40, 220), MakeRgba(180, 235, 190));
  // Message balloons: a white box cut in 16-pixel parts, and its tails
  // pointing down ("fuki"), left ("fuki_l") and up ("fuki_t") in the right column.
  const Rgba paper = MakeRgba(255, 255, 250, 235);
  const Rgba ink = MakeRgba(40, 40, 40);
  Image balloon(64, 48);
  // The box is the left 48 x 48; the right 16-pixel column holds three tails, each in its own
  // 16-row band.
  balloon.FillRect(2, 2, 44, 44, paper);
  balloon.FrameRect(0, 0, 48, 48, ink, 2);
  // Each tail is a paper triangle with two ink lines along its sides and none along its base.
  balloon.FillTriangle(50, 0, 62, 0, 56, 15, paper);
  balloon.Line(50, 0, 56, 15, ink, 2);
  balloon.Line(62, 0, 56, 15, ink, 2);
  balloon.FillTriangle(63, 18, 63, 30, 48, 24, paper);
  balloon.Line(63, 18, 48, 24, ink, 2);
  balloon.Line(63, 30, 48, 24, ink, 2);
  balloon.FillTriangle(50, 47, 62, 47, 56, 32, paper);
  balloon.Line(50, 47, 56, 32, ink, 2);
  balloon.Line(62, 47, 56, 32, ink, 2);
  // && stops at the first failed write, so later skins are not attempted.
  return Save(blue, out, "Tex/Window/Skin0.png") && Save(brown, out, "Tex/Window/Skin1.png") &&
         Save(green, out, "Tex/Window/Skin2.png") && Save(balloon, out, "Tex/Window/MsgWnd.png");
}

bool WriteModelTextures(const std::filesystem::path& out) {
  Image image(64, 64);
  // upper half: stone wall; lower half: roof tiles
  image.FillRect(0, 0, 64, 32, MakeRgba(200, 190, 170));
  for (int row = 0; row < 4; ++row) {
    image.FillRect(0, row * 8 + 7, 64, 1, MakeRgba(150, 140, 120));
    // Odd rows shift their joints by 8 pixels for staggered bricks; joints at x = 64 and 72 fall
    // outside and are clipped.
    for (int brick = 0; brick < 5; ++brick) image.FillRect(brick * 16 + (row % 2) * 8, row * 8, 1, 7, MakeRgba(150, 140, 120));
  }
  image.FillRect(0, 32, 64, 32, MakeRgba(170, 60, 50));
  // A darker 2-pixel line closes each 8-row course of tiles.
  for (int row = 0; row < 4; ++row) image.FillRect(0, 32 + row * 8 + 6, 64, 2, MakeRgba(120, 40, 35));
  return Save(image, out, "Tex/Poly/House.png");
}

// Ground textures that tile: a base colour with a scatter of darker and
// lighter specks from a fixed pattern, and the editor's cursor.
bool WriteLandTextures(const std::filesystem::path& out) {
  struct Ground {
    const char* path;
    Rgba base;
    Rgba dark;
    Rgba light;
  };
  const Ground grounds[] = {
      {"Tex/Land/grass.png", MakeRgba(88, 150, 64), MakeRgba(60, 118, 44), MakeRgba(130, 184, 90)},
      {"Tex/Land/rock.png", MakeRgba(132, 128, 120), MakeRgba(96, 92, 86), MakeRgba(170, 166, 158)},
      {"Tex/Land/sand.png", MakeRgba(214, 196, 140), MakeRgba(186, 166, 112), MakeRgba(236, 222, 176)},
      {"Tex/Land/water.png", MakeRgba(52, 96, 170), MakeRgba(36, 72, 140), MakeRgba(96, 140, 210)},
  };
  bool ok = true;
  for (const Ground& ground : grounds) {
    Image image(64, 64, ground.base);
    // The seed resets for each ground, so all four textures share one speck layout and differ only
    // in colour.
    uint32_t seed = 12345;
    for (int i = 0; i < 160; ++i) {
      seed = seed * 1103515245u + 12345u;
      const int x = static_cast<int>((seed >> 8) % 64);
      const int y = static_cast<int>((seed >> 16) % 64);
      // Bits 8 and up give x, bits 16 and up give y and bit 24 chooses dark or light; a speck at x
      // or y = 63 is clipped to one pixel, not wrapped.
      image.FillRect(x, y, 2, 2, (seed >> 24) % 2 ? ground.dark : ground.light);
    }
    // Save comes first so every ground is written even after an earlier failure.
    ok = Save(image, out, ground.path) && ok;
  }
  Image cursor(32, 32, MakeRgba(255, 255, 255, 96));
  // A 3-pixel gold frame around a translucent white middle.
  cursor.FrameRect(0, 0, 32, 32, MakeRgba(255, 224, 64), 3);
  return Save(cursor, out, "Tex/Poly/cursor.png") && ok;
}

// World-map billboards: a village of two huts, a castle with towers, and
// the route line's dotted stone.
bool WriteHouseTexture(const std::filesystem::path& out) {
  Image image(128, 48);
  const Rgba wall = MakeRgba(226, 208, 170);
  const Rgba roof = MakeRgba(178, 64, 48);
  // The small hut takes x 2 to 24 and the larger one x 22 to 46, the larger with a door.
  image.FillRect(4, 28, 18, 18, wall);
  image.FillTriangle(2, 29, 13, 14, 24, 29, roof);
  image.FillRect(24, 24, 20, 22, wall);
  image.FillTriangle(22, 25, 34, 8, 46, 25, roof);
  image.FillRect(31, 34, 6, 12, kInk);
  const Rgba stone = MakeRgba(150, 150, 164);
  // Castle keep and two towers span x 50 to 93, with three merlons on each tower.
  image.FillRect(56, 18, 32, 28, stone);
  image.FillRect(50, 8, 12, 38, stone);
  image.FillRect(82, 8, 12, 38, stone);
  for (int x : {50, 54, 58, 82, 86, 90}) image.FillRect(x, 4, 3, 4, stone);
  image.FillRect(66, 30, 12, 16, kInk);
  image.FrameRect(50, 4, 44, 42, MakeRgba(90, 90, 104));
  image.FillRect(70, 2, 2, 16, kInk);
  image.FillTriangle(72, 2, 82, 6, 72, 10, MakeRgba(220, 40, 40));
  // The route stone is a ring of two circles at (104, 8), right of the castle.
  image.FillCircle(104, 8, 5, MakeRgba(250, 236, 150));
  image.FillCircle(104, 8, 3, MakeRgba(200, 150, 60));
  return Save(image, out, "Tex/System/House.png");
}

} // namespace vorn2
