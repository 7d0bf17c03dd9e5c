/*
 * Builds the main menu in one pass: the showroom and its cars, the panels on one canvas, a black
 * cover on another, and last the controller and the click handlers. The build functions create
 * objects and store handles to them in a MainMenuScene. Later steps read those handles, so a part
 * must be built before the step that uses it. The two selection steps also hand their texts,
 * images and bars to a MenuSelectionView, which already holds the names and ratings. A click
 * either switches panels through navigateTo, calls the menu manager, or, for QUIT, starts the exit
 * sequence.
 */
#include "scenes/ui/MainMenuScene.h"

#include <vector>

#include "ads/AdmobManager.h"
#include "platform/core/Scene.h"
#include "scenes/Scenes.h"
#include "scenes/ui/ControlsPanel.h"
#include "scenes/ui/MenuStage.h"
#include "screens/CarSelectionShow.h"
#include "screens/CircuitSelectionShow.h"
#include "screens/IsWantingToExit.h"
#include "screens/MainMenuManager.h"
#include "screens/MenuTexts.h"
#include "screens/UpdateOptions.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"

namespace lap {

using namespace ui;

namespace {

using Objects = std::vector<Ref<SceneObject>>;

// A button that moves between panels: what it hides goes first, then what it shows.
void navigateTo(Button& b, Objects show, Objects hide, std::function<void()> also = {}) {
    // The lists are moved into the handler because it runs long after this call has returned. A
    // handle that gives null is skipped, so an optional object may be missing from the scene.
    b.onClick = [show = std::move(show), hide = std::move(hide), also = std::move(also)] {
        for (const auto& o : hide)
            if (SceneObject* p = o.get()) p->setActive(false);
        for (const auto& o : show)
            if (SceneObject* p = o.get()) p->setActive(true);
        // Runs last, so the extra action finds the panels already switched. The default is an
        // empty std::function, which would throw if called, hence the test.
        if (also) also();
    };
}

// Shared by the car and circuit steps, so their back buttons sit at the same spot. The button's
// caption is empty and the icon is drawn on the button's own object.
Button& roundBack(SceneObject& panel, const std::string& name) {
    Button& b = button(panel, name, {0, 1}, {70, -66}, {72, 72}, "", ButtonStyle::Round);
    backIcon(b.object(), 34);
    return b;
}

// `dir` is -1 for the arrow to the previous item and 1 for the next. The chevron is sized from the
// button: 46 in the default 92, 40 in the circuit card's 80.
Button& arrow(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, float dir,
              float size = 92) {
    Button& b = button(parent, name, anchor, pos, {size, size}, "", ButtonStyle::Round);
    chevronIcon(b.object(), dir, size * 0.5f);
    return b;
}

// The title of a step, with "STEP 1/2" beside it.
void stepTitle(SceneObject& panel, const std::string& name, std::string_view title, int step) {
    // `name` is a prefix that keeps the object names of the two steps apart: "Car" gives
    // "CarTitle", "CarStep" and "CarStepText".
    Text& t = label(panel, name + "Title", {0.5f, 1}, {0, -66}, {700, 60}, title, 42);
    t.letterSpacing = 3;
    t.shadow = true;
    t.outlineWidth = 1.5f;
    // Anchor and pivot are both on the right, so the chip's right edge stays 40 in from the
    // panel's at any width.
    SceneObject& chip = box(panel, name + "Step", {1, 1}, {1, 0.5f}, {-40, -66}, {150, 40});
    glass(chip, 20, 0.55f);
    caption(chip, name + "StepText", {0.5f, 0.5f}, {0, 0}, {150, 40},
            "STEP " + std::to_string(step) + "/2", 17, kAccent);
}

// Stores the four buttons in `out` without handlers. wireButtons adds those once the panels they
// open exist.
SceneObject& buildMainPanel(SceneObject& canvas, MainMenuScene& out) {
    SceneObject& panel = fill(canvas, "MainPanel");
    // A shade fading out to the right keeps the column legible over the showroom.
    SceneObject& band = box(panel, "MainShade", {0, 0}, {0, 0}, {0, 0}, {700, 0});
    auto* bandRect = band.getComponent<RectTransform>();
    // Only the upper anchor moves. The band's own height is 0, so its height comes entirely from
    // the span between the anchors, while both anchors keep x at 0 and the width stays 700.
    bandRect->anchorMax = {0, 1};  // full height at any window shape
    auto& bi = band.addComponent<Image>();
    bi.color = {0.02f, 0.03f, 0.07f, 0.9f};
    bi.gradient = true;
    bi.horizontalGradient = true;
    // Same colour as the left end with alpha 0, so the fade changes the opacity and not the tint.
    bi.colorBottom = {0.02f, 0.03f, 0.07f, 0};
    // The band lies under the whole button column and is decoration, so it must not take pointer
    // hits.
    bi.raycastTarget = false;

    logo(panel, "MainLogo", {0, 1}, {280, -150}, 78);
    caption(panel, "MainTagline", {0, 1}, {280, -232}, {420, 26}, "CIRCUIT RACING", 20, kMuted);

    Button& play =
        button(panel, "PlayButton", {0, 0.5f}, {280, 20}, {380, 88}, "PLAY", ButtonStyle::Primary);
    play.preferredFocus = true;
    out.play = &play;
    out.options = &button(panel, "OptionsButton", {0, 0.5f}, {280, -80}, {380, 66}, "OPTIONS");
    out.controls = &button(panel, "ControlsButton", {0, 0.5f}, {280, -160}, {380, 66}, "CONTROLS");
    out.quit = &button(panel, "QuitButton", {0, 0.5f}, {280, -240}, {380, 66}, "QUIT");
    return panel;
}

// Fills both `out`, for wiring and for callers, and `view`, which needs the widgets that change
// with the chosen car. What is shown here at first is car 0's name and half-full bars.
SceneObject& buildCarPanel(SceneObject& selection, const MainMenuAssets& assets, MainMenuScene& out,
                           MenuSelectionView& view) {
    SceneObject& panel = fill(selection, "CarPanel");
    out.carBack = &roundBack(panel, "CarBack");
    stepTitle(panel, "Car", "CHOOSE YOUR CAR", 1);

    // The arrows flank the turntable (right of centre, see the stage).
    out.carPrev = &arrow(panel, "CarPrev", {0.5f, 0.5f}, {-210, -58}, -1);
    // The arrows are centred on x = 178, halfway between -210 and 566. If the turntable moves on
    // screen, both need to move with it.
    out.carNext = &arrow(panel, "CarNext", {0.5f, 0.5f}, {566, -58}, 1);
    // The view takes the arrows' Image and not the Button, so it can reach their look while the
    // clicks stay with wireButtons.
    view.carPrev = out.carPrev->object().getComponent<Image>();
    view.carNext = out.carNext->object().getComponent<Image>();

    // The car's card, bottom left: name, which of three, ratings.
    SceneObject& card = box(panel, "CarCard", {0, 0}, {0, 0}, {40, 40}, {440, 216});
    glass(card, 24, 0.74f);
    Text& name = label(card, "CarName", {0.5f, 1}, {0, -40}, {400, 50}, assets.cars[0].name, 38);
    name.letterSpacing = 2;
    name.shadow = true;
    out.carName = &name;
    view.carName = &name;
    for (int i = 0; i < 3; ++i) {
        // Offsets are -22, 0 and 22, which leaves 10 between dots 12 wide. All three start equally
        // dim, with none marked as chosen.
        SceneObject& dot = at(card, "CarDot", {0.5f, 1}, {float(i - 1) * 22.0f, -76}, {12, 12});
        view.carDots[i] = &plate(dot, {1, 1, 1, 0.3f}, 6);
    }
    const char* stats[3] = {"SPEED", "ACCELERATION", "HANDLING"};
    for (int i = 0; i < 3; ++i) {
        // Rows fall at -112, -146 and -180. The last track ends at -186, which leaves 30 to the
        // foot of the 216 high card.
        float y = -112 - float(i) * 34;
        caption(card, std::string("CarStat") + stats[i], {0, 1}, {110, y}, {170, 20}, stats[i], 14)
            .align = TextAlign::Left;
        SceneObject& track = box(card, "CarStatTrack", {0, 1}, {0, 0.5f}, {200, y}, {210, 12});
        plate(track, {1, 1, 1, 0.12f}, 6);
        // Made by hand instead of with box, because its width is a share of the track set by the
        // anchors and not a fixed size.
        SceneObject& fillBar = track.scene()->create("CarStatFill", &track);
        auto& rt = fillBar.addComponent<RectTransform>();
        rt.anchorMin = {0, 0};
        // anchorMax.x is the filled share: 0.5 covers 105 of the track's 210, and 0.84 would cover
        // 176.4. Size has to stay 0, as it is added to the span between the anchors.
        rt.anchorMax = {0.5f, 1};
        rt.size = {0, 0};
        rt.pivot = {0, 0.5f};
        auto& fi = plate(fillBar, kAccent, 6);
        fi.gradient = true;
        fi.colorBottom = kAccentDeep;
        // The view gets the RectTransform itself, since the bar's length lives in its anchors.
        view.statFill[i] = &rt;
    }

    Button& next =
        button(panel, "CarContinue", {1, 0}, {-180, 78}, {280, 80}, "NEXT", ButtonStyle::Primary);
    next.preferredFocus = true;
    out.carContinue = &next;
    return panel;
}

// The well of the circuit's card: each circuit's square picture, or a plain card with its
// name when it has none.
void circuitPictures(SceneObject& card, const MainMenuAssets& assets, MainMenuScene& out) {
    // The 556 wide well leaves 22 on each side of the 600 wide card, the same as the gap above it.
    // Both circuits' pictures are built here on top of each other, and CircuitSelectionShow
    // switches between them.
    SceneObject& well = box(card, "CircuitPictureWell", {0.5f, 1}, {0.5f, 1}, {0, -22}, {556, 300});
    auto& wi = plate(well, {0.16f, 0.3f, 0.2f, 1}, 18);
    wi.gradient = true;
    wi.colorBottom = {0.08f, 0.17f, 0.11f, 1};
    wi.outlineWidth = 1.5f;
    wi.outlineColor = {1, 1, 1, 0.14f};
    for (int i = 0; i < 2; ++i) {
        // Gives "CircuitImage01" and "CircuitImage02": the names count from 1, the arrays from 0.
        std::string name = "CircuitImage0" + std::to_string(i + 1);
        if (const TexturePtr& tex = assets.circuitPicture[i]) {
            // The picture is square: it stands in the middle of the wide well.
            SceneObject& img = at(well, name, {0.5f, 0.5f}, {0, 0}, {290, 290});
            auto& raw = img.addComponent<RawImage>();
            raw.texture = tex;
            raw.raycastTarget = false;
            // Both branches fill this slot, so CircuitSelectionShow has an object to switch for
            // each circuit, with or without a picture.
            out.circuitImage[i] = &img;
        } else {
            // No picture: a plain card with the circuit's name.
            SceneObject& img = fill(well, name, 10);
            Text& t = text(img, assets.circuitName[i], 40, {1, 1, 1, 0.35f});
            t.letterSpacing = 3;
            out.circuitImage[i] = &img;
        }
    }
}

// The circuit's card: its picture, name, laps and cars, with arrows on its sides.
void circuitCard(SceneObject& panel, const MainMenuAssets& assets, MainMenuScene& out,
                 MenuSelectionView& view) {
    // Starts with circuit 0's name. The texts and arrow images also go to `view`, which
    // buildSelection has already given the names and info lines.
    SceneObject& card =
        box(panel, "CircuitCard", {0.5f, 0.5f}, {0.5f, 0.5f}, {-170, -10}, {600, 430});
    glass(card, 28, 0.8f);
    circuitPictures(card, assets, out);
    Text& name =
        label(card, "CircuitName", {0.5f, 0}, {0, 82}, {520, 50}, assets.circuitName[0], 36);
    name.letterSpacing = 2;
    name.shadow = true;
    out.circuitName = &name;
    view.circuitName = &name;
    // Left blank here. The lines meant for it are in view.circuitInfos.
    Text& info = caption(card, "CircuitInfo", {0.5f, 0}, {0, 42}, {520, 26}, "", 18, kAccent);
    view.circuitInfo = &info;
    // The arrows are centred 10 outside the card's side edges, so each straddles its edge: the
    // left one reaches from 50 outside to 30 inside.
    out.circuitPrev = &arrow(card, "CircuitPrev", {0, 0.5f}, {-10, 30}, -1, 80);
    out.circuitNext = &arrow(card, "CircuitNext", {1, 0.5f}, {10, 30}, 1, 80);
    view.circuitPrev = out.circuitPrev->object().getComponent<Image>();
    view.circuitNext = out.circuitNext->object().getComponent<Image>();
}

// One row of the records card: a plate with its title in the corner.
SceneObject& recordRow(SceneObject& records, const char* name, const char* title, float y) {
    // The row hangs from the top of the card, so `y` is negative. The callers step by 74 for rows
    // 66 high, leaving 8 between them. The row is returned so that the caller can put the value on
    // it.
    SceneObject& row =
        box(records, std::string(name) + "Row", {0.5f, 1}, {0.5f, 1}, {0, y}, {320, 66});
    plate(row, {1, 1, 1, 0.06f}, 14);
    caption(row, std::string(name) + "Caption", {0, 1}, {70, -14}, {120, 18}, title, 13).align =
        TextAlign::Left;
    return row;
}

// The selected circuit's records: best lap, best race and best place, dashes until known.
void recordsCard(SceneObject& panel, MainMenuScene& out) {
    // Builds the texts only. The components that write the records are added afterwards, on the
    // objects whose handles are stored here.
    SceneObject& records = box(panel, "RecordsCard", {1, 0.5f}, {1, 0.5f}, {-40, 70}, {360, 290});
    glass(records, 24, 0.78f);
    caption(records, "RecordsCaption", {0.5f, 1}, {0, -30}, {320, 22}, "YOUR RECORDS", 17, kAccent);
    SceneObject& lapRow = recordRow(records, "BestLap", "BEST LAP", -58);
    SceneObject& lapObject = fill(lapRow, "BestLap");
    // The marks get a sibling of the digits' object, not a child, so switching the digits' object
    // off does not take the marks with it.
    SceneObject& lapMarks = fill(lapRow, "BestLapMarks");
    out.bestLapObject = &lapObject;
    out.bestLap =
        clockDigits(lapObject, "BestLap", {0.5f, 0}, {40, 22}, 26, kWhite, kMuted, &lapMarks);
    SceneObject& timeRow = recordRow(records, "BestTime", "BEST RACE", -132);
    SceneObject& timeObject = fill(timeRow, "CircuitTimer");
    SceneObject& timeMarks = fill(timeRow, "CircuitTimerMarks");
    out.bestTimeObject = &timeObject;
    out.bestTime =
        clockDigits(timeObject, "BestTime", {0.5f, 0}, {40, 22}, 26, kWhite, kMuted, &timeMarks);
    SceneObject& placeRow = recordRow(records, "BestPlace", "BEST PLACE", -206);
    // The place is a single text, so its own object is the one to carry CircuitPosition, with no
    // separate holder as for the two clocks.
    Text& place =
        label(placeRow, "CircuitPosition", {0.5f, 0}, {40, 22}, {220, 34}, "- - - - - -", 24);
    place.shadow = true;
    out.bestPlace = &place;
    // Goes through pointers to the handles to write all six digit texts. Both clockDigits calls
    // must come first, since these handles are empty until then.
    for (Ref<Text>* t : {&out.bestLap.minutes, &out.bestLap.seconds, &out.bestLap.hundredths,
                         &out.bestTime.minutes, &out.bestTime.seconds, &out.bestTime.hundredths})
        (*t)->text = "--";
}

SceneObject& buildCircuitPanel(SceneObject& selection, const MainMenuAssets& assets,
                               MainMenuScene& out, MenuSelectionView& view) {
    SceneObject& panel = fill(selection, "CircuitPanel");
    // Sits on the panel itself, so it is switched on and off together with the circuit step.
    auto& show = panel.addComponent<CircuitSelectionShow>();
    out.circuitShow = &show;
    out.circuitBack = &roundBack(panel, "CircuitBack");
    stepTitle(panel, "Circuit", "CHOOSE A CIRCUIT", 2);
    circuitCard(panel, assets, out, view);
    // circuitCard must have run by now: it is what fills out.circuitImage, and earlier these would
    // be empty handles.
    show.circuitImage01 = out.circuitImage[0];
    show.circuitImage02 = out.circuitImage[1];
    recordsCard(panel, out);

    Button& start = button(panel, "StartButton", {1, 0}, {-220, 92}, {360, 88}, "START RACE",
                           ButtonStyle::Primary);
    start.preferredFocus = true;
    out.start = &start;
    return panel;
}

// The rows start with stand-by values such as "100" or "15%". UpdateOptions is added to this panel
// by assembleMainMenu after the rows exist.
SceneObject& buildOptionsPanel(SceneObject& canvas, MainMenuScene& out) {
    SceneObject& panel = fill(canvas, "OptionsPanel");
    // Its foot stays clear of the banner along the bottom of the screen.
    SceneObject& card = dialogCard(panel, "Options", {0, 25}, {640, 650}, 0.86f, 26);
    Text& title = label(card, "OptionsTitle", {0.5f, 1}, {0, -52}, {500, 56}, "OPTIONS", 42);
    title.letterSpacing = 4;
    title.shadow = true;

    // Builds one option line and returns its button and value text through the last two
    // parameters. It captures by reference, which is fine because it is called only inside this
    // function and never stored.
    auto row = [&](const char* name, const char* title, const char* hint, int n,
                   std::string_view valueName, std::string_view value, Ref<Button>& buttonOut,
                   Ref<Text>& textOut) {
        // Nine rows, 54 apart, from the top one down.
        const float y = 208 - 54 * float(n);
        // Row 0 sits at 208 and row 8 at -224, ending at -248. BACK begins at about -257, so a
        // tenth row at -278 would overlap it unless the card grows or the spacing shrinks.
        SceneObject& r = at(card, std::string(name) + "Row", {0.5f, 0.5f}, {0, y}, {560, 48});
        plate(r, {1, 1, 1, 0.06f}, 14);
        Text& t = label(r, std::string(name) + "Name", {0, 0.5f}, {150, 8}, {260, 26}, title, 21,
                        kWhite, TextAlign::Left);
        t.letterSpacing = 2;
        Text& h = label(r, std::string(name) + "Hint", {0, 0.5f}, {150, -13}, {260, 16}, hint, 13,
                        kMuted, TextAlign::Left);
        h.bold = false;
        Button& b = button(r, std::string(name) + "Button", {1, 0.5f}, {-105, 0}, {180, 40}, "",
                           ButtonStyle::Secondary);
        // The button's own caption is empty. This text on top of it carries the value, under an
        // object name taken from the scene contract, so the name must not be changed here alone.
        Text& v = label(b.object(), std::string(valueName), {0.5f, 0.5f}, {0, 0}, {180, 40}, value,
                        21, kAccent);
        v.letterSpacing = 2;
        v.shadow = true;
        buttonOut = &b;
        textOut = &v;
    };
    row("Sound", "SOUND", "Music and engines", 0, contract::kSoundText, menu::kSoundOn, out.sound,
        out.soundText);
    row("Music", "MUSIC", "Music volume", 1, contract::kMusicVolumeText, "100", out.musicVolume,
        out.musicVolumeText);
    row("Effects", "EFFECTS", "Engines and sounds", 2, contract::kEffectsVolumeText, "100",
        out.effectsVolume, out.effectsVolumeText);
    row("Quality", "QUALITY", "Graphics detail", 3, contract::kQualityText, menu::kQualityLabels[2],
        out.quality, out.qualityText);
    // The full screen, speed steering and ghost rows borrow the sound row's on and off words, so
    // rewording kSoundOn or kSoundOff changes them too.
    row("FullScreen", "FULL SCREEN", "Window or whole screen", 4, contract::kFullScreenText,
        menu::kSoundOff, out.fullScreen, out.fullScreenText);
    row("Steering", "STEERING KEYS", "How fast the keys steer", 5, contract::kSteeringText, "100%",
        out.steering, out.steeringText);
    row("SpeedSteering", "SPEED STEERING", "Less lock at speed", 6, contract::kSpeedSteeringText,
        menu::kSoundOff, out.speedSteering, out.speedSteeringText);
    row("DeadZone", "STICK DEAD ZONE", "Stick travel ignored", 7, contract::kDeadZoneText, "15%",
        out.deadZone, out.deadZoneText);
    row("Ghost", "GHOST CAR", "Your best lap drives along", 8, contract::kGhostCarText,
        menu::kSoundOn, out.ghost, out.ghostText);
    // The highlight starts on the top row, although BACK is the button with the primary style.
    out.sound->preferredFocus = true;
    out.optionsBack =
        &button(card, "OptionsBack", {0.5f, 0}, {0, 40}, {240, 56}, "BACK", ButtonStyle::Primary);
    return panel;
}

// The cars on the turntable, each hidden until CarSelectionShow picks it. Without a preview
// maker the showcase stays empty.
SceneObject& buildShowcase(Scene& scene, const MainMenuAssets& assets,
                           const Ref<Transform>& turntable, MainMenuScene& out) {
    // Needs the turntable from buildMenuStage, because the models are built under it. The showcase
    // object is created even without a preview maker, since the buttons switch it on and off.
    SceneObject& showcase = scene.create("CarShowcase");
    out.carShowcase = &showcase;
    // An empty std::function cannot be called. In that case out.carShow and out.carPreview stay
    // empty as well.
    if (assets.makeCarPreview) {
        auto& carShow = showcase.addComponent<CarSelectionShow>();
        out.carShow = &carShow;
        // Pointers to the three named fields, so that one loop can fill them by index.
        Ref<SceneObject>* models[3] = {&carShow.carModel01, &carShow.carModel02,
                                       &carShow.carModel03};
        for (int i = 0; i < 3; ++i) {
            // The models' parent is the turntable, not the showcase. Hiding the showcase therefore
            // does not reach them through the parent chain; CarSelectionShow on the showcase is
            // what holds them.
            SceneObject& model = assets.makeCarPreview(scene, i, turntable->object());
            model.setActive(false);
            *models[i] = &model;
            out.carPreview[i] = &model;
        }
    }
    return showcase;
}

// The selection panel with its view of the cars and circuits, and the car and circuit
// steps inside it.
SceneObject& buildSelection(SceneObject& canvas, const MainMenuAssets& assets, MainMenuScene& out) {
    SceneObject& selection = fill(canvas, "SelectionPanel");
    // Placed on the parent of both steps, so it stays active while they swap. Its data is filled
    // in first, then each step adds its widgets.
    auto& view = selection.addComponent<MenuSelectionView>();
    out.selectionView = &view;
    for (int i = 0; i < 3; ++i) view.cars[i] = assets.cars[i];
    for (int i = 0; i < 2; ++i) {
        view.circuitNames[i] = assets.circuitName[i];
        view.circuitInfos[i] = assets.circuitInfo(i);
    }
    out.carPanel = &buildCarPanel(selection, assets, out, view);
    out.circuitPanel = &buildCircuitPanel(selection, assets, out, view);
    return selection;
}

// The menu controller, holding every panel it opens and closes.
MainMenuManager& addManager(Scene& scene, MainMenuScene& out, AdmobManager* admob,
                            const MenuStage& stage, float carViewerSpeed) {
    // Reads the panels and the cover from `out` once, at this moment. A panel built or replaced
    // after this call would not reach the manager.
    auto& manager = scene.create("MainMenuManager").addComponent<MainMenuManager>();
    out.manager = &manager;
    manager.blackScreen = out.blackScreen;
    manager.mainPanel = out.mainPanel;
    manager.selectionPanel = out.selectionPanel;
    manager.carPanel = out.carPanel;
    manager.circuitPanel = out.circuitPanel;
    manager.optionsPanel = out.optionsPanel;
    manager.controlsPanel = out.controlsPanel;
    manager.admob = admob;
    manager.carViewer = stage.carViewer;
    manager.carViewerSpeed = carViewerSpeed;
    return manager;
}

// What each control does. The main panel shows first, with the car on its turntable;
// the car and circuit steps swap inside the selection panel.
void wireButtons(MainMenuScene& out, MainMenuManager& manager, Engine& engine) {
    // The handlers capture this handle by value and never `out`, which is a local of
    // assembleMainMenu and is gone by the time a button is pressed.
    Ref<MainMenuManager> m(&manager);
    Ref<SceneObject> main = out.mainPanel, sel = out.selectionPanel, car = out.carPanel,
                     circuit = out.circuitPanel, options = out.optionsPanel,
                     controls = out.controlsPanel, cars = out.carShowcase;
    // Hiding the circuit step and showing the car step makes the selection open at step 1 whatever
    // was left active inside it. The viewer is reset after the switch.
    navigateTo(*out.play, {sel, car, cars}, {main, circuit}, [m] { m->ResetCarViewer(); });
    navigateTo(*out.options, {options}, {main, cars});
    navigateTo(*out.controls, {controls}, {main, cars});
    // The main panel is back before the ad is asked for, so the menu is in its normal state behind
    // it.
    navigateTo(*out.optionsBack, {main, cars}, {options}, [m] { m->ShowIntersiticialAd(); });
    navigateTo(*out.controlsBack, {main, cars}, {controls});
    navigateTo(*out.carBack, {main, cars}, {sel});
    // The selection panel stays on and only its inner step changes. The showcase goes too, because
    // the circuit step has no car to show.
    navigateTo(*out.carContinue, {circuit}, {car, cars});
    navigateTo(*out.circuitBack, {car, cars}, {circuit});
    // The flag is the direction: false for the previous item, true for the next. The circuit
    // arrows use it the same way.
    out.carPrev->onClick = [m] { m->CarSwitch(false); };
    out.carNext->onClick = [m] { m->CarSwitch(true); };
    out.circuitPrev->onClick = [m] { m->CircuitSwitch(false); };
    out.circuitNext->onClick = [m] { m->CircuitSwitch(true); };
    out.sound->onClick = [m] { m->SoundSwitch(); };
    out.quality->onClick = [m] { m->QualitySwitch(); };
    out.musicVolume->onClick = [m] { m->MusicVolumeSwitch(); };
    out.effectsVolume->onClick = [m] { m->EffectsVolumeSwitch(); };
    out.fullScreen->onClick = [m] { m->FullScreenSwitch(); };
    out.steering->onClick = [m] { m->SteeringSwitch(); };
    out.deadZone->onClick = [m] { m->DeadZoneSwitch(); };
    out.speedSteering->onClick = [m] { m->SpeedSteeringSwitch(); };
    out.ghost->onClick = [m] { m->GhostSwitch(); };
    // The loading scene loads the chosen circuit; StartGame would always open "Race_01".
    out.start->onClick = [m] { m->LoadLoadingScene(); };
    // Quitting goes through the exit confirmation, which saves every record first.
    Engine* e = &engine;
    // The game manager's object is looked up on each press, not while the menu is built, so it
    // need only exist by then. The engine is held as a plain pointer and must outlive the button.
    out.quit->onClick = [e] {
        SceneObject* holder = require(e->find(contract::kGameManagerObject), "GAMEMANAGER");
        IsWantingToExit& exit =
            *require(holder->getComponent<IsWantingToExit>(), "IsWantingToExit on GAMEMANAGER");
        // While the flag is up an exit is already under way, so another press starts no second
        // sequence.
        if (!GameManager::GM->isWantingToExit) exit.startSequence(exit.ShowIntersticialEnd());
    };
}

}  // namespace

// The order here is fixed by the handles: stage before showcase, panels and cover before the
// manager, and all of them before the wiring.
MainMenuScene assembleMainMenu(Scene& scene, const MainMenuAssets& assets) {
    MainMenuScene out;
    AdmobManager* admob = &addAdmobManager(scene);

    // Comes first because buildShowcase hangs the car models on this stage's turntable.
    MenuStage stage = buildMenuStage(scene);
    out.camera = stage.camera;
    out.sun = stage.sun;
    out.carViewer = stage.carViewer;
    buildShowcase(scene, assets, stage.carViewer, out);

    SceneObject& canvas = canvasObject(scene, "MenuCanvas", 0);
    out.canvas = &canvas;
    out.mainPanel = &buildMainPanel(canvas, out);
    out.selectionPanel = &buildSelection(canvas, assets, out);
    SceneObject& optionsPanel = buildOptionsPanel(canvas, out);
    out.optionsPanel = &optionsPanel;
    out.updateOptions = &optionsPanel.addComponent<UpdateOptions>();
    // buildControlsPanel hands its back button out through this pointer, so it is stored in `out`
    // only after the call. wireButtons dereferences it.
    Button* controlsBack = nullptr;
    out.controlsPanel = &buildControlsPanel(canvas, controlsBack);
    out.controlsBack = controlsBack;

    // The cover: on while the menu opens and while it is left.
    SceneObject& black = canvasObject(scene, "BlackScreen", 50, true);
    SceneObject& blackFill = fill(black, "BlackScreenFill");
    blackFill.addComponent<Image>().color = {0, 0, 0, 1};
    // The handle is the cover's whole canvas, not the fill, so switching it leaves the menu canvas
    // alone. It is not hidden below with the panels, so the scene starts covered.
    out.blackScreen = &black;

    MainMenuManager& manager = addManager(scene, out, admob, stage, assets.carViewerSpeed);
    wireButtons(out, manager, scene.engine());

    // Only the main panel is left to see. The car panel stays active inside the hidden selection
    // panel, ready to appear with it as step 1.
    out.selectionPanel->setActive(false);
    out.circuitPanel->setActive(false);
    out.optionsPanel->setActive(false);
    out.controlsPanel->setActive(false);
    return out;
}

}  // namespace lap
