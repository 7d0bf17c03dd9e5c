/*
 * Builds a full-canvas panel holding one dialog card with three side-by-side columns and a BACK
 * button. Each column is an outlined plate with a title, a drawing put together from rounded
 * plates, labels and icons, and up to six text lines below it. The drawings use fixed offsets from
 * the centre of their art box, so moving or resizing one piece means checking its neighbours by
 * hand. Only part of the keyboard text comes from live data, the key bindings; the rest is
 * literal.
 */
#include "scenes/ui/ControlsPanel.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/input/KeyBindings.h"
#include "scenes/ui/UiKit.h"

namespace lap {

using namespace ui;

namespace {

const Color kCapTop{0.93f, 0.94f, 0.97f, 1}, kCapBottom{0.68f, 0.7f, 0.77f, 1};

// The legend's font is 40% of the cap's height, so a 40-high cap gets size 16. An empty legend
// adds no label, which leaves the cap free for arrowKey's chevron.
SceneObject& keyCap(SceneObject& parent, const std::string& name, Vec2 pos, Vec2 size,
                    std::string_view legend) {
    SceneObject& cap = at(parent, name, {0.5f, 0.5f}, pos, size);
    auto& img = plate(cap, kCapTop, 9);
    img.gradient = true;
    img.colorBottom = kCapBottom;
    img.shadowSize = 6;
    img.shadowOffset = {0, -4};
    img.shadowColor = {0, 0, 0, 0.5f};
    if (!legend.empty())
        label(cap, name + "Legend", {0.5f, 0.5f}, {0, 0}, size, legend, size.y * 0.4f, kInk);
    return cap;
}

// An arrow key: a cap with a chevron pointing `degrees` (0 right, 90 up).
void arrowKey(SceneObject& parent, const std::string& name, Vec2 pos, float degrees) {
    SceneObject& cap = keyCap(parent, name, pos, {52, 52}, "");
    // The chevron gets its own object to rotate, because turning the cap itself would also turn
    // its gradient and its downward shadow.
    SceneObject& turn = at(cap, name + "Arrow", {0.5f, 0.5f}, {0, 0}, {52, 52});
    turn.transform().setLocalEulerAngles({0, 0, degrees});
    chevronIcon(turn, 1, 24, kInk);
}

// One "key   what it does" line of a column.
void line(SceneObject& column, int row, std::string_view key, std::string_view action) {
    // Rows step down 28 from -236, so row 5 lands at -376, still inside the 410-high column; a
    // seventh row at -404 would run over its bottom edge. The x offsets are a left edge plus half
    // the label's width: keys span 24 to 164, actions 170 to 330 of the column's 340.
    float y = -236 - float(row) * 28;
    Text& k =
        label(column, "Key", {0, 1}, {24 + 70, y}, {140, 26}, key, 15, kAccent, TextAlign::Left);
    k.letterSpacing = 1;
    Text& a = label(column, "Action", {0, 1}, {170 + 80, y}, {160, 26}, action, 15, kWhite,
                    TextAlign::Left);
    a.bold = false;
}

SceneObject& column(SceneObject& card, const std::string& name, float x, std::string_view title) {
    // Callers pass x as -366, 0 and 366, which leaves 26 between the 340-wide columns and keeps
    // the outer edges at 536 from the centre, inside the card's half width of 570.
    SceneObject& c = box(card, name, {0.5f, 1}, {0.5f, 1}, {x, -100}, {340, 410});
    auto& img = plate(c, {1, 1, 1, 0.05f}, 20);
    img.outlineWidth = 1;
    img.outlineColor = {1, 1, 1, 0.1f};
    caption(c, name + "Title", {0.5f, 1}, {0, -26}, {300, 24}, title, 19, kAccent);
    return c;
}

void keyboard(SceneObject& c, const KeyBindings& keys) {
    // The art box hangs from -52 and is 170 high, so it ends at -222, just above the first text
    // line; the other two columns use the same box.
    SceneObject& art = box(c, "KeyboardArt", {0.5f, 1}, {0.5f, 1}, {0, -52}, {300, 170});
    keyCap(art, "EscKey", {-112, 48}, {64, 40}, "ESC");
    keyCap(art, "EnterKey", {108, 48}, {84, 40}, "ENTER");
    arrowKey(art, "UpKey", {0, 22}, 90);
    arrowKey(art, "LeftKey", {-58, -36}, 180);
    arrowKey(art, "DownKey", {0, -36}, -90);
    arrowKey(art, "RightKey", {58, -36}, 0);
    // The keys in force, rebound or not.
    using K = KeyBindings;
    line(c, 0, keys.legend(K::Throttle) + ", " + keys.legend(K::Brake), "drive, brake");
    line(c, 1, keys.legend(K::Left) + ", " + keys.legend(K::Right), "steer");
    line(c, 2, keys.legend(K::Rescue), "rescue the car");
    line(c, 3, keys.legend(K::Pause) + ", " + keys.legend(K::Camera), "pause, camera");
    // These last two rows are fixed text and do not follow the bindings.
    line(c, 4, "ENTER", "press a button");
    line(c, 5, "ESC", "quit the game");
}

void controller(SceneObject& c) {
    SceneObject& art = box(c, "ControllerArt", {0.5f, 1}, {0.5f, 1}, {0, -52}, {300, 170});
    Color body{0.82f, 0.84f, 0.9f, 1}, bodyDark{0.55f, 0.58f, 0.66f, 1};
    // One pass draws each half of the pad, with side mirroring the x positions and choosing LT or
    // RT.
    for (float side : {-1.0f, 1.0f}) {
        SceneObject& shoulder = at(art, "Shoulder", {0.5f, 0.5f}, {side * 70, 56}, {64, 20});
        plate(shoulder, bodyDark, 10);
        label(shoulder, "ShoulderLegend", {0.5f, 0.5f}, {0, 0}, {64, 20}, side < 0 ? "LT" : "RT",
              12, kInk);
        SceneObject& grip = at(art, "Grip", {0.5f, 0.5f}, {side * 78, -26}, {76, 76});
        auto& g = plate(grip, body, 38);
        g.gradient = true;
        g.colorBottom = bodyDark;
    }
    // Added after the shoulders and grips, which it overlaps, and before the sticks, D-pad and
    // face buttons, which lie within its outline; keep that order among these siblings.
    SceneObject& shell = at(art, "ControllerBody", {0.5f, 0.5f}, {0, 6}, {220, 92});
    auto& s = plate(shell, body, 40);
    s.gradient = true;
    s.colorBottom = bodyDark;
    s.shadowSize = 8;
    s.shadowColor = {0, 0, 0, 0.45f};
    SceneObject& stick = at(art, "LeftStick", {0.5f, 0.5f}, {-56, 14}, {38, 38});
    auto& st = plate(stick, {0.2f, 0.22f, 0.28f, 1}, 19);
    st.outlineWidth = 3;
    st.outlineColor = kAccent;
    SceneObject& stick2 = at(art, "RightStick", {0.5f, 0.5f}, {26, -16}, {30, 30});
    plate(stick2, {0.2f, 0.22f, 0.28f, 1}, 15);
    // D-pad.
    bar(art, "DpadH", {-22, -16}, {30, 10}, 0, {0.25f, 0.27f, 0.33f, 1});
    bar(art, "DpadV", {-22, -16}, {10, 30}, 0, {0.25f, 0.27f, 0.33f, 1});
    // The four buttons form a diamond around (66, 16); each letter is both the legend and the end
    // of the object's name, as in "FaceA".
    const struct {
        Vec2 p;
        Color c;
        const char* l;
    } face[] = {{{66, -2}, kGo, "A"},
                {{86, 16}, kStop, "B"},
                {{46, 16}, {0.3f, 0.55f, 1, 1}, "X"},
                {{66, 34}, {1, 0.8f, 0.2f, 1}, "Y"}};
    for (auto& f : face) {
        SceneObject& b = at(art, std::string("Face") + f.l, {0.5f, 0.5f}, f.p, {18, 18});
        plate(b, f.c, 9);
        label(b, "FaceLegend", {0.5f, 0.5f}, {0, 0}, {18, 18}, f.l, 10, kWhite);
    }
    line(c, 0, "LEFT STICK", "steer");
    line(c, 1, "RT / LT", "accelerate, brake");
    line(c, 2, "Y", "rescue the car");
    line(c, 3, "START, X", "pause, camera");
    line(c, 4, "D-PAD, A", "menus");
    line(c, 5, "B, BACK", "quit the game");
}

void touch(SceneObject& c) {
    SceneObject& art = box(c, "TouchArt", {0.5f, 1}, {0.5f, 1}, {0, -52}, {300, 170});
    SceneObject& phone = at(art, "Phone", {0.5f, 0.5f}, {0, 0}, {270, 146});
    auto& p = plate(phone, {0.12f, 0.14f, 0.2f, 1}, 20);
    p.outlineWidth = 4;
    p.outlineColor = {0.75f, 0.78f, 0.86f, 1};
    // Returns the tile so that the caller can put a chevron or a label on it. Positions are
    // relative to the phone, not to the art box.
    auto tile = [&](const char* name, Vec2 pos, Color top, Color bottom) -> SceneObject& {
        SceneObject& t = at(phone, name, {0.5f, 0.5f}, pos, {40, 40});
        auto& i = plate(t, top, 10);
        i.gradient = true;
        i.colorBottom = bottom;
        i.outlineWidth = 1;
        i.outlineColor = {1, 1, 1, 0.35f};
        return t;
    };
    Color glassTop{0.3f, 0.35f, 0.48f, 1}, glassBottom{0.16f, 0.19f, 0.28f, 1};
    chevronIcon(tile("TouchLeft", {-100, -38}, glassTop, glassBottom), -1, 18);
    chevronIcon(tile("TouchRight", {-54, -38}, glassTop, glassBottom), 1, 18);
    label(tile("TouchBrake", {54, -38}, {0.85f, 0.2f, 0.18f, 1}, {0.5f, 0.06f, 0.05f, 1}), "L",
          {0.5f, 0.5f}, {0, 0}, {40, 40}, "BRK", 11);
    label(tile("TouchGas", {100, -38}, {0.2f, 0.78f, 0.35f, 1}, {0.05f, 0.42f, 0.16f, 1}), "L",
          {0.5f, 0.5f}, {0, 0}, {40, 40}, "GAS", 12);
    SceneObject& pause = at(phone, "TouchPause", {0.5f, 0.5f}, {104, 42}, {30, 30});
    plate(pause, glassBottom, 15).outlineWidth = 1;
    pauseIcon(pause, 14);
    line(c, 0, "<   >", "steer");
    line(c, 1, "GAS, BRAKE", "drive");
    line(c, 2, "PAUSE", "pause the race");
    line(c, 3, "SLIDE", "between buttons");
}

}  // namespace

// Hands back the panel and sets `back`, but attaches no click action to the button here. The
// canvas must already belong to an engine, since the bindings are looked up through it.
SceneObject& buildControlsPanel(SceneObject& canvas, Button*& back) {
    SceneObject& panel = fill(canvas, "ControlsPanel");
    SceneObject& card = dialogCard(panel, "Controls", {0, 28}, {1140, 610}, 0.88f, 26);
    Text& title = label(card, "ControlsTitle", {0.5f, 1}, {0, -56}, {600, 56}, "CONTROLS", 42);
    title.letterSpacing = 4;
    title.shadow = true;
    const KeyBindings* bound = canvas.engine().service<KeyBindings>();
    // Without a registered service the default bindings are shown. The argument is a temporary
    // that lasts only for this call, so keyboard() must not keep a reference to it. The legends
    // are read once, and nothing here refreshes them after a later rebinding.
    keyboard(column(card, "Keyboard", -366, "KEYBOARD"), bound ? *bound : KeyBindings{});
    controller(column(card, "Controller", 0, "CONTROLLER"));
    touch(column(card, "Touch", 366, "TOUCH"));
    Button& b =
        button(card, "ControlsBack", {0.5f, 0}, {0, 54}, {260, 66}, "BACK", ButtonStyle::Primary);
    b.preferredFocus = true;
    back = &b;
    return panel;
}

}  // namespace lap
