/*
 * Builds the race screen as one tree of UI objects under a single canvas and records in a RaceHud
 * the parts that later code drives. buildRaceHud adds the layers one after another, and that order
 * is the drawing order, so a later layer covers the earlier ones. The builders share one hud,
 * passed by reference, and fill in its references as they create the objects. Texts start with
 * placeholders, and the layers for special moments start hidden or transparent. No race state is
 * read here, only the options.
 */
#include "scenes/ui/RaceHud.h"

#include <algorithm>

#include "hud/BlipGUI.h"
#include "hud/MiniMapGUI.h"
#include "hud/YourLaps.h"
#include "platform/core/Scene.h"
#include "platform/input/VirtualControls.h"
#include "scenes/ui/CountdownPop.h"
#include "scenes/ui/DimWhenInert.h"
#include "scenes/ui/MiniMapPicture.h"
#include "state/SceneContract.h"

namespace lap {

using namespace ui;

namespace {

// DejaVu's descent is about this share of the font size: texts of two sizes bottom-aligned
// in boxes this much apart share a baseline.
constexpr float kDescent = 0.236f;

// A big number with a smaller fixed suffix on the same baseline ("1" "/3", "2" "/3").
Text& numberWithSuffix(SceneObject& parent, const std::string& name, Vec2 pos, float bigSize,
                       std::string_view suffix, float smallSize) {
    // pos is the seam between the two texts and their common bottom, measured from the parent's
    // centre. The number's box has its pivot at the bottom right and the suffix's at the bottom
    // left, so a wider number grows leftward and the suffix stays where it is.
    float bottom = pos.y;
    SceneObject& numberBox =
        box(parent, name, {0.5f, 0.5f}, {1, 0}, {pos.x, bottom}, {bigSize * 1.6f, bigSize * 1.1f});
    Text& number = text(numberBox, "1", bigSize, kWhite, TextAlign::Right);
    number.verticalAlign = TextVAlign::Bottom;
    number.shadow = true;
    // The bigger text has the deeper descent, so with equal bottoms its baseline would sit higher
    // than the suffix's. With sizes 76 and 34 the suffix box is therefore raised by (76 - 34) *
    // 0.236, about 9.9 units.
    SceneObject& suffixBox = box(parent, name + "Of", {0.5f, 0.5f}, {0, 0},
                                 {pos.x + 2, bottom + (bigSize - smallSize) * kDescent},
                                 {smallSize * 2.4f, smallSize * 1.1f});
    Text& of = text(suffixBox, suffix, smallSize, {1, 1, 1, 0.78f}, TextAlign::Left);
    of.verticalAlign = TextVAlign::Bottom;
    of.shadow = true;
    // Only the number is returned: the suffix is written once, and updates replace the number's
    // text alone.
    return number;
}

// The callers pass the same corner as anchor and pivot, so pos is the inset of the button's
// nearest corner from that corner of the screen, and stays so at other aspect ratios.
Button& drivingControl(SceneObject& parent, const char* name, Vec2 anchor, Vec2 pivot, Vec2 pos,
                       Color top, Color bottom) {
    SceneObject& o = box(parent, name, anchor, pivot, pos, {150, 150});
    auto& im = o.addComponent<Image>();
    im.color = top;
    im.gradient = true;
    im.colorBottom = bottom;
    im.rounded = 36;
    im.outlineWidth = 2;
    im.outlineColor = {1, 1, 1, 0.35f};
    im.shadowSize = 12;
    auto& b = o.addComponent<Button>();
    // A thumb sliding from one control to the next presses the next one; the arrow keys
    // steer the car, so they never move a focus over these.
    b.pressOnEnter = true;
    b.navigable = false;
    b.pressedTint = {0.75f, 0.75f, 0.75f, 1.15f};
    return b;
}

// A panel centred on the screen over a shade, on its own modal layer.
SceneObject& popup(SceneObject& parent, const char* name, Vec2 cardSize, SceneObject*& card) {
    SceneObject& layer = fill(parent, name);
    layer.addComponent<Canvas>().modal = true;
    shade(layer, 0.6f);
    // card is an out parameter. The caller puts its contents on the card but shows and hides the
    // returned layer, which holds the shade as well.
    card = &dialogCard(layer, name, {0, 0}, cardSize, 0.86f, 30);
    // Relies on dialogCard having put an Image on the card, since the result is dereferenced
    // directly.
    Image& g = *card->getComponent<Image>();
    g.shadowOffset = {0, -10};
    g.shadowColor = {0, 0, 0, 0.5f};
    return layer;
}

// Place, top-left: "POSITION" over a big "1" with the fixed "/3".
void placePanel(SceneObject& info, const RaceHudOptions& opt, RaceHud& hud) {
    SceneObject& place = box(info, "PlacePanel", {0, 1}, {0, 1}, {24, -24}, {220, 132});
    glass(place, 22);
    SceneObject& accent = box(place, "PlaceAccent", {0, 0.5f}, {0, 0.5f}, {12, 0}, {6, 96});
    plate(accent, kAccent, 3);
    caption(place, "PlaceCaption", {0.5f, 1}, {8, -22}, {200, 22}, "POSITION");
    hud.playerPositionText =
        &numberWithSuffix(place, "PlayerPosition", {20, -52}, 76,
                          std::string("/").append(std::to_string(opt.cars)), 34);
}

// Race clock, top centre, and the lap clock in a pill under it.
void clockPanels(SceneObject& info, RaceHud& hud) {
    SceneObject& clock = box(info, "ClockPanel", {0.5f, 1}, {0.5f, 1}, {0, -24}, {300, 104});
    glass(clock, 22);
    caption(clock, "ClockCaption", {0.5f, 1}, {0, -18}, {260, 22}, "TOTAL TIME");
    // The hud hands out this object for the timer component, and its name comes from the scene
    // contract, so it has to keep using that constant. The marks go to a sibling object of their
    // own.
    SceneObject& total = fill(clock, std::string(contract::kTimerTotal));
    SceneObject& totalMarks = fill(clock, "TimerTotalMarks");
    hud.timerTotal = &total;
    hud.totalClock =
        clockDigits(total, "Total", {0.5f, 0}, {0, 38}, 46, kWhite, kMuted, &totalMarks);

    // The clock panel above runs from 24 to 128 units below the top edge, so starting the pill at
    // 136 leaves a gap of 8. Changing the panel's height means moving the pill too.
    SceneObject& lapPill = box(info, "LapClockPanel", {0.5f, 1}, {0.5f, 1}, {0, -136}, {236, 44});
    glass(lapPill, 22, 0.55f);
    caption(lapPill, "LapClockCaption", {0, 0.5f}, {38, 0}, {60, 20}, "LAP", 15);
    SceneObject& lap = fill(lapPill, std::string(contract::kTimerLap));
    SceneObject& lapMarks = fill(lapPill, "TimerLapMarks");
    hud.timerLap = &lap;
    hud.lapClock =
        clockDigits(lap, "Lap", {0.5f, 0.5f}, {26, 0}, 24, {1, 1, 1, 0.92f}, kMuted, &lapMarks);
}

// Lap count, top right: "LAP" over a big "2" with the fixed "/3".
void lapCountPanel(SceneObject& info, const RaceHudOptions& opt, RaceHud& hud) {
    // The inset of 128 from the right leaves the corner itself to the pause button, which
    // buildControls places there.
    SceneObject& lapPanel = box(info, "LapPanel", {1, 1}, {1, 1}, {-128, -24}, {180, 104});
    glass(lapPanel, 22);
    caption(lapPanel, "LapCaption", {0.5f, 1}, {0, -18}, {160, 22}, "LAP");
    hud.playerLapText = &numberWithSuffix(lapPanel, "PlayerLap", {10, -44}, 54,
                                          std::string("/").append(std::to_string(opt.laps)), 30);
}

// The circuit picture under the markers, turning with the map.
void mapPicture(SceneObject& mapObject, const RaceHudOptions& opt, RaceHud& hud) {
    // The picture has to be a child of the map object: MiniMapPicture looks for the MiniMapGUI
    // among its parents in onStart, and takes its own anchored position as the offset from the
    // map's pivot.
    SceneObject& pic = at(mapObject, "MiniMapPicture", {0.5f, 0.5f}, {0, 0}, {168, 168});
    auto& raw = pic.addComponent<RawImage>();
    raw.texture = opt.circuitPicture;
    // Half of the 168 side, so the square picture is cut to a circle.
    raw.rounded = 84;
    raw.color = {1, 1, 1, 0.9f};
    raw.raycastTarget = false;
    // This component steers the RawImage on its own object, so both belong on pic. It does nothing
    // while size or metresPerPixel is 0 or less, which is why the mapping must come filled in
    // along with the picture.
    auto& follow = pic.addComponent<MiniMapPicture>();
    follow.worldMin = opt.pictureMapping.worldMin;
    follow.metresPerPixel = opt.pictureMapping.metresPerPixel;
    follow.size = opt.pictureMapping.size;
    hud.mapPicture = &raw;
}

// One marker per car on the minimap, the player's larger and first.
void mapBlips(SceneObject& mapObject, const RaceHudOptions& opt, RaceHud& hud) {
    // The upper limit follows from the colour array: car 0 is the player and the other cars read
    // opponentColours[i - 1], so five cars use its entries 0 to 3. A sixth would read past the
    // end. The lower limit keeps the player's marker even when cars is 0.
    int cars = std::clamp(opt.cars, 1, 5);
    for (int i = 0; i < cars; ++i) {
        bool player = i == 0;
        float s = player ? 15.0f : 11.0f;
        // The names count cars from 1, so the first opponent is "Blip2" and there is no "Blip1".
        SceneObject& m = at(mapObject, player ? "PlayerBlip" : "Blip" + std::to_string(i + 1),
                            {0.5f, 0.5f}, {0, 0}, {s, s});
        auto& im = m.addComponent<Image>();
        im.color = player ? opt.playerColours[0] : opt.opponentColours[i - 1];
        // Half the side makes a round marker: radius 7.5 for the player, 5.5 for an opponent.
        im.rounded = s * 0.5f;
        im.outlineWidth = player ? 2.5f : 2;
        im.outlineColor = {0.03f, 0.04f, 0.08f, 0.85f};
        im.raycastTarget = false;
        // A nose on the marker shows where its car points (the marker turns with it).
        SceneObject& nose = box(m, "BlipNose", {0.5f, 1}, {0.5f, 0}, {0, -1},
                                {player ? 6.0f : 4.0f, player ? 7.0f : 5.0f});
        plate(nose, player ? kWhite : Color{1, 1, 1, 0.85f}, 2);
        auto& blip = m.addComponent<BlipGUI>();
        blip.keepInBounds = true;
        if (player) {
            // Only the player's marker gets the three car colours; its image starts with the first
            // of them.
            blip.isPlayer = true;
            blip.carPlayer01 = opt.playerColours[0];
            blip.carPlayer02 = opt.playerColours[1];
            blip.carPlayer03 = opt.playerColours[2];
        }
        // Markers are appended in car order, so blips[i] belongs to car i and index 0 stays the
        // player. Code that assigns targets by index depends on this.
        hud.blips.push_back(&blip);
    }
}

// Minimap under the lap panel: a glass disc, the circuit picture turning with the map, the
// markers, a light ring on top.
void miniMap(SceneObject& info, const RaceHudOptions& opt, RaceHud& hud) {
    SceneObject& frame = box(info, "MiniMapFrame", {1, 1}, {1, 1}, {-24, -144}, {176, 176});
    auto& disc = glass(frame, 88, 0.58f);
    // The disc's own outline is switched off because the separate ring, added last, draws the edge
    // over the picture and the markers.
    disc.outlineWidth = 0;
    SceneObject& mapObject = at(frame, "MiniMap", {0.5f, 0.5f}, {0, 0}, {150, 150});
    auto& map = mapObject.addComponent<MiniMapGUI>();
    map.zoom = opt.mapZoom;
    map.lockMapRotation = opt.lockMapRotation;
    hud.miniMap = &map;
    // The picture goes in before the markers so that they are drawn over it. Without a texture
    // this step is skipped and hud.mapPicture stays empty, so users of that reference must allow
    // for it.
    if (opt.circuitPicture) mapPicture(mapObject, opt, hud);
    mapBlips(mapObject, opt, hud);
    SceneObject& ring = at(frame, "MiniMapRing", {0.5f, 0.5f}, {0, 0}, {176, 176});
    // The fill is fully transparent, so only the outline shows and the map remains visible through
    // the ring. The radius of 88 is half of 176, the same as the disc's.
    auto& ri = plate(ring, {0, 0, 0, 0}, 88);
    ri.outlineWidth = 2.5f;
    ri.outlineColor = {1, 1, 1, 0.38f};
}

// Speed, bottom centre.
void speedPanel(SceneObject& info, RaceHud& hud) {
    SceneObject& speed = box(info, "SpeedPanel", {0.5f, 0}, {0.5f, 0}, {0, 24}, {240, 118});
    glass(speed, 26);
    Text& kmh = label(speed, "Speed", {0.5f, 0.5f}, {0, 14}, {220, 80}, "0", 76);
    kmh.shadow = true;
    hud.speedText = &kmh;
    // An orange "R" beside the number while the car rolls backward.
    Text& reverse = label(speed, "ReverseSign", {1, 0.5f}, {-26, 14}, {40, 60}, "", 44);
    // The text starts empty, so the sign is invisible without deactivating its object. The speed
    // code shows or clears it by changing the text.
    reverse.color = kAccentDeep;
    reverse.shadow = true;
    hud.reverseSign = &reverse;
    caption(speed, "SpeedUnit", {0.5f, 0}, {0, 20}, {200, 24}, "KM/H", 18, kAccent);
}

void buildInfo(SceneObject& canvas, const RaceHudOptions& opt, RaceHud& hud) {
    SceneObject& info = fill(canvas, "InfoMenu");
    // One group over all the information panels lets them be faded or made inert together.
    hud.infoMenu = &info.addComponent<CanvasGroup>();
    placePanel(info, opt, hud);
    clockPanels(info, hud);
    lapCountPanel(info, opt, hud);
    miniMap(info, opt, hud);
    speedPanel(info, hud);
}

void buildControls(SceneObject& canvas, RaceHud& hud) {
    SceneObject& game = fill(canvas, "GameMenu");
    // This group covers the driving controls and the pause, camera and rescue buttons alike, since
    // all of them are created under the same object.
    hud.gameMenu = &game.addComponent<CanvasGroup>();

    // On-screen driving controls, sized for thumbs (about 150 reference units, some 20 mm
    // on a phone held sideways).
    Color glassTop{0.16f, 0.2f, 0.3f, 0.5f}, glassBottom{0.06f, 0.08f, 0.14f, 0.62f};
    // The left control spans 28 to 178 units from the left edge and the right one starts at 196,
    // leaving a gap of 18. The brake and gas pair mirrors these numbers from the right edge.
    Button& left =
        drivingControl(game, "SteerLeft", {0, 0}, {0, 0}, {28, 28}, glassTop, glassBottom);
    Button& right =
        drivingControl(game, "SteerRight", {0, 0}, {0, 0}, {196, 28}, glassTop, glassBottom);
    Button& brake = drivingControl(game, "Brake", {1, 0}, {1, 0}, {-196, 28},
                                   {0.85f, 0.2f, 0.18f, 0.6f}, {0.5f, 0.06f, 0.05f, 0.7f});
    Button& gas = drivingControl(game, "Accelerate", {1, 0}, {1, 0}, {-28, 28},
                                 {0.2f, 0.78f, 0.35f, 0.62f}, {0.05f, 0.42f, 0.16f, 0.72f});
    chevronIcon(left.object(), -1, 60);
    chevronIcon(right.object(), 1, 60);
    label(brake.object(), "BrakeLabel", {0.5f, 0.5f}, {0, 0}, {140, 40}, "BRAKE", 26).shadow = true;
    label(gas.object(), "GasLabel", {0.5f, 0.5f}, {0, 0}, {140, 40}, "GAS", 32).shadow = true;
    auto& controls = game.addComponent<VirtualControls>();
    // The order here is left, right, gas, brake, while the buttons above are created with the
    // brake before the gas. All four arguments are Button pointers, so a swapped pair would still
    // compile and exchange the pedals.
    controls.bind(&left, &right, &gas, &brake);
    hud.controls = &controls;
    hud.steerLeft = &left;
    hud.steerRight = &right;
    hud.accelerate = &gas;
    hud.brake = &brake;

    // Pause, top right corner, and the camera switch under the minimap: each its own
    // canvas group, so the countdown can make them inert.
    Button& pause = button(game, "PauseBtn", {1, 1}, {-68, -68}, {88, 88}, "", ButtonStyle::Round);
    pauseIcon(pause.object(), 40);
    pause.navigable = false;
    // pauseBtn is the button's canvas group and pauseButton below is the button itself: the first
    // is for fading or disabling it, the second for binding its onClick. The camera switch follows
    // the same pattern.
    hud.pauseBtn = &pause.object().addComponent<CanvasGroup>();
    pause.object().addComponent<DimWhenInert>();
    hud.pauseButton = &pause;

    // The x of -112 is the middle of the minimap frame, which runs from -200 to -24, so the button
    // lines up under the map. The rescue button uses the same x.
    Button& cam = button(game, "CamBtn", {1, 1}, {-112, -368}, {76, 76}, "", ButtonStyle::Round);
    cameraIcon(cam.object(), 40);
    cam.navigable = false;
    hud.camBtn = &cam.object().addComponent<CanvasGroup>();
    cam.object().addComponent<DimWhenInert>();
    hud.cameraButton = &cam;

    // Rescue, under the camera switch: puts the car back on the road.
    Button& rescue =
        button(game, "RescueBtn", {1, 1}, {-112, -460}, {76, 76}, "R", ButtonStyle::Round);
    rescue.navigable = false;
    // Unlike the other two round buttons, this one gets no canvas group of its own, so it can be
    // made inert as part of gameMenu but not through a separate group in the hud.
    hud.rescueButton = &rescue;
}

void buildIntro(SceneObject& canvas, RaceHud& hud) {
    SceneObject& intro = fill(canvas, "IntroMenu");
    // The overlay is left active, unlike the pause panel, and its digit is empty until the
    // countdown writes to it.
    hud.introMenu = &intro;
    // One huge outlined number in a glowing badge.
    SceneObject& badgeObject = at(intro, "Countdown", {0.5f, 0.5f}, {0, 40}, {190, 190});
    auto& badge = badgeObject.addComponent<Image>();
    badge.color = {0.98f, 0.62f, 0.1f, 0.92f};
    badge.gradient = true;
    badge.colorBottom = {0.9f, 0.28f, 0.05f, 0.92f};
    // Half of 190, which turns the square badge into a circle.
    badge.rounded = 95;
    badge.outlineWidth = 5;
    badge.outlineColor = {1, 1, 1, 0.85f};
    badge.shadowSize = 26;
    badge.shadowColor = {0.0f, 0.0f, 0.0f, 0.4f};
    badge.raycastTarget = false;
    Text& digit = label(badgeObject, "CountdownText", {0.5f, 0.5f}, {0, 0}, {190, 190}, "", 150);
    digit.outlineWidth = 3;
    digit.outlineColor = {0.45f, 0.12f, 0.0f, 0.9f};
    digit.shadow = true;
    digit.shadowOffset = {3, -5};
    // CountdownPop sits on the badge but is given the digit's text, so the pointer must be set
    // here where both objects are at hand.
    badgeObject.addComponent<CountdownPop>().digit = &digit;
    hud.countdownText = &digit;
    Text& ready =
        caption(intro, "GetReady", {0.5f, 0.5f}, {0, -96}, {400, 34}, "GET READY", 26, kWhite);
    ready.shadow = true;
    ready.outlineWidth = 1.5f;
}

void buildPause(SceneObject& canvas, RaceHud& hud) {
    SceneObject* card = nullptr;
    // popup fills in card, so it must run before anything is put on *card.
    SceneObject& layer = popup(canvas, "PauseMenu", {440, 420}, card);
    hud.pauseMenu = &layer;
    Text& title = label(*card, "PauseTitle", {0.5f, 1}, {0, -62}, {400, 70}, "PAUSED", 54);
    title.letterSpacing = 4;
    title.shadow = true;
    Button& resume = button(*card, "ResumeButton", {0.5f, 0.5f}, {0, 30}, {320, 72}, "RESUME",
                            ButtonStyle::Primary);
    resume.preferredFocus = true;
    hud.resumeButton = &resume;
    hud.restartButton =
        &button(*card, "RestartButton", {0.5f, 0.5f}, {0, -56}, {320, 64}, "RESTART");
    hud.menuButton = &button(*card, "MenuButton", {0.5f, 0.5f}, {0, -134}, {320, 64}, "MENU");
    // The panel is deactivated only after it is complete. Showing it means activating the layer,
    // which brings the shade and the card together.
    layer.setActive(false);
}

// "YOUR LAPS": a row a lap under the final time, each lap's time and its mark.
void yourLaps(SceneObject& card, int laps, RaceHud& hud) {
    caption(card, "YourLapsCaption", {0.5f, 0.5f}, {0, -8}, {400, 22}, "YOUR LAPS", 18);
    YourLaps& list = card.addComponent<YourLaps>();
    list.timeColor = kWhite;
    list.fastestColor = kAccent;
    // Rows are 36 units apart and 32 high, leaving 4 between them: three laps give rows at -44,
    // -80 and -116. Each pass adds one entry to times and one to marks, so the same index in both
    // lists means the same lap, with lap 1 at index 0.
    for (int i = 0; i < laps; ++i) {
        const std::string n = std::to_string(i + 1);
        SceneObject& row =
            at(card, "YourLap" + n, {0.5f, 0.5f}, {0, -44 - 36 * float(i)}, {420, 32});
        plate(row, {1, 1, 1, 0.04f}, 10);
        caption(row, "YourLap" + n + "Name", {0, 0.5f}, {58, 0}, {100, 22}, "LAP " + n, 16);
        // The placeholder stays on view for a lap whose time has not been written.
        list.times.emplace_back(
            &label(row, "YourLap" + n + "Time", {0.5f, 0.5f}, {10, 0}, {160, 30}, "--:--:--", 22));
        Text& mark =
            label(row, "YourLap" + n + "Mark", {1, 0.5f}, {-62, 0}, {110, 22}, "", 15, kAccent);
        mark.letterSpacing = 1;
        list.marks.emplace_back(&mark);
    }
    hud.yourLaps = &list;
}

void buildFinish(SceneObject& canvas, int laps, RaceHud& hud) {
    SceneObject* card = nullptr;
    SceneObject& layer = popup(canvas, "FinishMenu", {600, 630}, card);
    // This layer is hidden through its group, not by deactivating it as the pause panel is. It can
    // thus fade in, but whoever shows it has to raise alpha and also set interactable and
    // blocksInput, or its buttons stay dead.
    auto& group = layer.addComponent<CanvasGroup>();
    group.alpha = 0;
    group.interactable = false;
    group.blocksInput = false;
    hud.finishMenu = &group;
    caption(*card, "FinishCaption", {0.5f, 1}, {0, -34}, {400, 24}, "RACE RESULT", 18);
    Text& headline =
        label(*card, "WinOrLose", {0.5f, 1}, {0, -96}, {560, 80}, "VICTORY", 64, kWhite);
    headline.letterSpacing = 3;
    headline.outlineWidth = 2.5f;
    headline.outlineColor = {0.55f, 0.22f, 0.0f, 0.95f};
    headline.shadow = true;
    headline.shadowOffset = {3, -5};
    hud.winOrLoseText = &headline;
    // The two escaped bytes are the UTF-8 form of the ordinal sign. A hex escape takes in any hex
    // digits that follow it, so the space after it matters: a letter from A to F there would
    // become part of the escape.
    Text& place = label(*card, "FinalPosition", {0.5f, 1}, {0, -162}, {500, 50}, "1\xC2\xBA  PLACE",
                        36, kAccent);
    place.letterSpacing = 2;
    place.shadow = true;
    hud.finalPositionText = &place;

    SceneObject& timeRow = at(*card, "FinalTimeRow", {0.5f, 1}, {0, -258}, {420, 84});
    plate(timeRow, {1, 1, 1, 0.06f}, 18).outlineWidth = 1;
    timeRow.getComponent<Image>()->outlineColor = {1, 1, 1, 0.12f};
    caption(timeRow, "FinalTimeCaption", {0, 0.5f}, {62, 0}, {100, 22}, "TIME", 18);
    SceneObject& final = fill(timeRow, std::string(contract::kTimerFinal));
    SceneObject& finalMarks = fill(timeRow, "TimerFinalMarks");
    hud.timerFinal = &final;
    hud.finalClock =
        clockDigits(final, "Final", {0.5f, 0.5f}, {40, 0}, 40, kWhite, kMuted, &finalMarks);

    // The button helper hands back its label through this pointer, because the wording of this
    // button is changed later through retryOrRestartText. The other buttons keep their captions
    // and need no such handle.
    Text* replayLabel = nullptr;
    Button& replay = button(*card, "ReplayButton", {0.5f, 0}, {-128, 70}, {236, 72}, "RESTART",
                            ButtonStyle::Primary, &replayLabel);
    replay.preferredFocus = true;
    hud.replayButton = &replay;
    hud.retryOrRestartText = replayLabel;
    hud.finishMenuButton =
        &button(*card, "FinishMenuButton", {0.5f, 0}, {128, 70}, {236, 72}, "MENU");
    yourLaps(*card, laps, hud);
}

}  // namespace

RaceHud buildRaceHud(Scene& scene, const RaceHudOptions& options) {
    RaceHud hud;
    SceneObject& canvas = canvasObject(scene, std::string(contract::kCanvas), 0);
    hud.canvas = &canvas;
    // Drawn in this order: information, controls, countdown, pause, result, cover.
    buildInfo(canvas, options, hud);
    buildControls(canvas, hud);
    // Against the race: a sign across the top of the road, hidden until needed.
    Text& wrong =
        label(canvas, "WrongWay", {0.5f, 0.5f}, {0, 150}, {640, 90}, "WRONG WAY", 64, kStop);
    // The whole object is switched off, and the hud holds the object and not the text, so showing
    // the sign is a matter of activating it.
    wrong.object().setActive(false);
    hud.wrongWay = &wrong.object();
    buildIntro(canvas, hud);
    // The rescue's fade to black, under the panels.
    SceneObject& fade = fill(canvas, "RescueFade");
    fade.addComponent<Image>().color = {0, 0, 0, 1};
    // The image is opaque black and the group's alpha does the fading. The object is also
    // inactive, so a fade has to activate it before raising alpha. With blocksInput false the
    // cover does not swallow presses.
    CanvasGroup& fadeGroup = fade.addComponent<CanvasGroup>();
    fadeGroup.alpha = 0;
    fadeGroup.interactable = false;
    fadeGroup.blocksInput = false;
    fade.setActive(false);
    hud.rescueFade = &fadeGroup;
    buildPause(canvas, hud);
    // The result panel gets at least one lap row and at most nine: 0 laps gives one row, and 12
    // gives nine.
    buildFinish(canvas, std::clamp(options.laps, 1, 9), hud);
    // Added last so that it covers everything, the two popups included. It has no canvas group: it
    // is either active and fully black or inactive.
    SceneObject& black = fill(canvas, "BlackScreen");
    black.addComponent<Canvas>().modal = true;
    black.addComponent<Image>().color = {0, 0, 0, 1};
    black.setActive(false);
    hud.blackScreen = &black;
    return hud;
}

}  // namespace lap
