/*
 * Builds the first scene in code and hands back references to its parts in a StartScene. The
 * objects that survive scene loads come first, then the ad manager, then the start canvas with its
 * layers and controller. The builder functions store the buttons and covers that others need in
 * the shared `out`. The assembling function reads those fields afterwards, so a builder has to run
 * before the step that copies or binds what it stored.
 */
#include "scenes/ui/StartScene.h"

#include "ads/AdmobManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "scenes/Scenes.h"
#include "scenes/ui/UiKit.h"
#include "screens/IsWantingToExit.h"
#include "screens/StartSceneManager.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"

namespace lap {

using namespace ui;

namespace {

// Creates both exit layers under `holder`, hidden, and records them in `out`. The caller copies
// them into the GameManager, so this must run first; copied earlier, those references would still
// be empty.
void buildExitConfirmation(Scene& scene, SceneObject& holder, IsWantingToExit& exit,
                           StartScene& out) {
    SceneObject& panel =
        canvasObject(scene, "ExitConfirmation", kExitConfirmationSortOrder, true, &holder);
    shade(panel, 0.72f);
    SceneObject& card = dialogCard(panel, "Exit", {0, 0}, {560, 310}, 0.9f, 30);
    card.getComponent<Image>()->shadowColor = {0, 0, 0, 0.55f};
    Text& title = label(card, "ExitTitle", {0.5f, 1}, {0, -76}, {520, 60}, "QUIT THE GAME?", 42);
    title.letterSpacing = 2;
    title.shadow = true;
    Text& line = label(card, "ExitLine", {0.5f, 1}, {0, -126}, {520, 30},
                       "Your records are saved before the game closes.", 19, kMuted);
    line.bold = false;
    // The handlers outlive this function, so they copy a Ref by value instead of capturing a local
    // or the parameter by reference.
    Ref<IsWantingToExit> e(&exit);
    // The two buttons mirror each other about the card's centre: 216 wide at x -122 and 122, they
    // cover -230 to -14 and 14 to 230, leaving a gap of 28.
    Button& yes =
        button(card, "ExitYes", {0.5f, 0}, {-122, 72}, {216, 70}, "YES", ButtonStyle::Danger);
    yes.onClick = [e] { e->AppQuit(); };
    Button& no =
        button(card, "ExitNo", {0.5f, 0}, {122, 72}, {216, 70}, "NO", ButtonStyle::Primary);
    no.onClick = [e] { e->AppDontQuit(); };
    no.preferredFocus = true;  // a stray Enter keeps the game
    panel.setActive(false);
    out.blackScreenMain = &panel;
    out.quitYes = &yes;
    out.quitNo = &no;

    // Sort order 950 against the panel's 900 puts this opaque cover over the question too, not
    // just over the game.
    SceneObject& over = canvasObject(scene, "ExitCover", kExitCoverSortOrder, true, &holder);
    fill(over, "ExitCoverFill").addComponent<Image>().color = {0, 0, 0, 1};
    over.setActive(false);
    out.blackScreenMainOver = &over;
}

// Stores START and QUIT without handlers, since the controller they call does not exist yet;
// assembleStartScene binds them at the end.
SceneObject& buildTitleScreen(SceneObject& canvas, StartScene& out) {
    SceneObject& title = fill(canvas, "TitleScreen");
    titleBackdrop(title, "TitleBackdrop");
    logo(title, "TitleLogo", {0.5f, 0.5f}, {0, 150}, 118);
    caption(title, "TitleTagline", {0.5f, 0.5f}, {0, 36}, {600, 30}, "CIRCUIT RACING", 24, kMuted);
    Button& start = button(title, "StartButton", {0.5f, 0.5f}, {0, -90}, {400, 92}, "START",
                           ButtonStyle::Primary);
    start.preferredFocus = true;
    out.startButton = &start;
    out.quitButton = &button(title, "QuitButton", {0.5f, 0.5f}, {0, -196}, {400, 68}, "QUIT");
    return title;
}

SceneObject& buildSplash(SceneObject& canvas) {
    SceneObject& splash = fill(canvas, "SplashScreen");
    auto& bg = splash.addComponent<Image>();
    // Both ends of the gradient are opaque, so the title built before the splash stays hidden
    // while the splash is active.
    bg.color = {0.03f, 0.03f, 0.07f, 1};
    bg.gradient = true;
    bg.colorBottom = {0.0f, 0.0f, 0.02f, 1};
    logo(splash, "SplashLogo", {0.5f, 0.5f}, {0, 40}, 96);
    caption(splash, "SplashLine", {0.5f, 0.5f}, {0, -70}, {500, 26}, "GETTING THE CARS READY", 18,
            kMuted);
    return splash;
}

SceneObject& buildPromotion(SceneObject& canvas, const StartAssets& assets, StartScene& out) {
    SceneObject& promo = fill(canvas, "StartScreen");
    shade(promo, 0.78f);
    SceneObject& card = at(promo, "PromoCard", {0.5f, 0.5f}, {0, 0}, {880, 600});
    auto& g = glass(card, 30, 0.9f);
    g.shadowSize = 30;
    caption(card, "PromoCaption", {0.5f, 1}, {0, -32}, {600, 24}, "FEATURED", 18, kAccent);
    // Hung by its top edge 62 below the card's top, the frame ends at 62 + 410 = 472 of 600. That
    // leaves a strip of 128, and the buttons have their centres at 64, the middle of that strip.
    SceneObject& frame = box(card, "PromoFrame", {0.5f, 1}, {0.5f, 1}, {0, -62}, {820, 410});
    auto& f = plate(frame, {0.02f, 0.02f, 0.05f, 1}, 18);
    f.outlineWidth = 1.5f;
    f.outlineColor = {1, 1, 1, 0.15f};
    SceneObject& picture = fill(frame, "PromoImage", 4);
    auto& raw = picture.addComponent<RawImage>();
    raw.texture = assets.promoImage;
    raw.rounded = 15;
    out.promoImage = &raw;
    // Until the remote picture arrives, a card of the game's own covers the frame.
    SceneObject& cover = fill(frame, std::string(contract::kBlackScreenStart));
    auto& ci = cover.addComponent<Image>();
    ci.color = {0.12f, 0.1f, 0.28f, 1};
    ci.gradient = true;
    ci.colorBottom = {0.03f, 0.03f, 0.08f, 1};
    ci.rounded = 18;
    SceneObject& lines = fill(cover, "PromoCoverLines", 6);
    auto& lr = lines.addComponent<RawImage>();
    lr.texture = stripeTexture(512, 256, 32, 0.07f);
    lr.rounded = 14;
    lr.raycastTarget = false;
    logo(cover, "PromoCoverLogo", {0.5f, 0.5f}, {0, 30}, 84);
    // The escaped bytes are a UTF-8 middle dot. The space after them also ends the second hex
    // escape, which would otherwise take in a following hex digit.
    caption(cover, "PromoCoverLine", {0.5f, 0.5f}, {0, -70}, {600, 26},
            "TWO CIRCUITS  \xC2\xB7  THREE CARS", 20, kMuted);
    out.blackScreenStart = &cover;

    Button& store = button(card, "StoreButton", {0.5f, 0}, {-170, 64}, {300, 76}, "GET IT NOW",
                           ButtonStyle::Primary);
    out.storeButton = &store;
    Button& skip = button(card, "SkipButton", {0.5f, 0}, {170, 64}, {300, 76}, "CONTINUE");
    skip.preferredFocus = true;
    out.skipButton = &skip;
    promo.setActive(false);
    return promo;
}

}  // namespace

StartScene assembleStartScene(Scene& scene, const StartAssets& assets) {
    StartScene out;

    // The game state, which keeps itself (and so everything under it) across loads.
    SceneObject& holder = scene.create(std::string(contract::kGameManagerObject));
    auto& music = holder.addComponent<AudioSource>();
    music.loop = true;
    music.fadeSeconds = 0.5f;  // music never starts or stops dead
    auto& exit = holder.addComponent<IsWantingToExit>();
    buildExitConfirmation(scene, holder, exit, out);
    auto& gm = holder.addComponent<GameManager>();
    gm.mainMusic = assets.mainMusic;
    gm.gameMusic = assets.gameMusic;
    gm.showAds = assets.showAds;
    gm.blackScreenMain = out.blackScreenMain;
    gm.blackScreenMainOver = out.blackScreenMainOver;
    out.gameManagerObject = &holder;
    out.gameManager = &gm;
    out.music = &music;
    out.exitConfirmation = &exit;

    out.admob = &addAdmobManager(scene);

    // The start screen: title underneath, the splash over it, the promotion over both.
    SceneObject& canvas = canvasObject(scene, std::string(contract::kCanvas), 0);
    out.canvas = &canvas;
    buildTitleScreen(canvas, out);
    SceneObject& splash = buildSplash(canvas);
    SceneObject& promo = buildPromotion(canvas, assets, out);
    out.splashScreen = &splash;
    out.startScreen = &promo;

    // At 500 this cover lies over the start canvas (0) but under the exit layers (900 and 950), so
    // the quit question still shows above it. Unlike those layers, it is left active.
    SceneObject& black = canvasObject(scene, "BlackScreen", 500, true);
    fill(black, "BlackScreenFill").addComponent<Image>().color = {0, 0, 0, 1};
    out.blackScreen = &black;

    auto& manager = canvas.addComponent<StartSceneManager>();
    manager.startScreen = &promo;
    manager.splashScreen = &splash;
    manager.blackScreen = &black;
    manager.admob = out.admob;
    out.manager = &manager;
    // Binding comes last because the manager exists only now and the builders have filled in the
    // buttons; any earlier, the button references would be empty.
    Ref<StartSceneManager> m(&manager);
    out.skipButton->onClick = [m] { m->SkipPromo(); };
    out.startButton->onClick = [m] { m->StartGame(); };
    out.quitButton->onClick = [m] { m->Quit(); };
    return out;
}

}  // namespace lap
