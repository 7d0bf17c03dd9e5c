#include "ads/LoadUrl.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageDecode.h"
#include "platform/net/SystemOpener.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"
#include "state/StartSplash.h"

namespace lap {

void LoadUrl::onCreate() {
    startSequence(GetFileFromServer());
}

void LoadUrl::ShowAds() {
    GameManager::GM->showAds = myjson->showAds;
}

void LoadUrl::OpenWebsite() {
    if (!myjson) return;
    SystemOpener& opener = *require(engine().service<SystemOpener>(), "address opener");
    if (!opener.openAddress(myjson->google_play))
        log::warning("the store link is not a web address; not opened");
}

Sequence LoadUrl::GetFileFromServer() {
    if (url.empty()) {
        // No promotion address configured: a normal way to run, nothing to warn about.
        log::debug("no promotion address configured; the start screen keeps its own image");
        GameManager::GM->callHasbeenMade = true;
        hideSplash();
        co_return;
    }
    HttpClient& http = *require(engine().service<HttpClient>(), "HTTP client");
    HttpRequestPtr document = http.get(url);
    // Raw pointers in the waits: a lambda with a non-trivial capture written inside a
    // co_await is destroyed twice by this compiler.
    HttpRequest* pending = document.get();
    auto documentDone = [pending] { return pending->done(); };
    if (!pending->done()) co_await waitUntil(documentDone);

    GameManager::GM->callHasbeenMade = true;
    if (document->failed()) {
        log::warning("Error al parsear la url: " + document->error());
        hideSplash();
        co_return;
    }
    MyJSON parsed;
    std::string error;
    if (!parseMyJSON(document->body(), parsed, error)) {
        // Not a promotion document: the run goes on with the configured ad setting.
        log::warning("promotion document is not valid (" + error + "); ads stay as configured");
        co_return;
    }
    myjson = parsed;
    ShowAds();
    if (GameManager::GM->showAds != 1) co_return;

    HttpRequestPtr picture = http.getImage(myjson->image);
    HttpRequest* image = picture.get();
    auto imageDone = [image] { return image->done(); };
    if (!image->done()) co_await waitUntil(imageDone);
    TexturePtr texture;
    std::string why;
    if (picture->failed()) {
        why = picture->error();
    } else {
        // Decoded on a thread of its own: the start screen keeps drawing meanwhile.
        auto job = std::make_unique<ImageDecodeJob>(
            picture->body(), std::chrono::milliseconds(http.settings().imageDecodeMs));
        ImageDecodeJob* decoding = job.get();
        auto decoded = [decoding] { return decoding->done(); };
        if (!decoding->done()) co_await waitUntil(decoded);
        texture = decoding->texture();
        if (!texture) why = myjson->image + ": " + decoding->error();
    }
    if (!texture) {
        // An undecodable picture is as good as none: the start screen keeps its image.
        log::warning("Error al parsear la imagen: " + why);
    } else {
        log::info("Imagen obtenida");
        img->texture = texture;
        co_await nextFrame();
        if (SceneObject* cover = find(contract::kBlackScreenStart)) cover->setActive(false);
    }
    GameManager::GM->hasFetchedJSON = true;
}

void LoadUrl::hideSplash() {
    if (SceneObject* cover = find(contract::kBlackScreenStart)) cover->setActive(false);
    SceneObject* canvas = require(find(contract::kCanvas), "CANVAS");
    require(canvas->getComponent<StartSplash>(), "StartSceneManager on CANVAS")
        ->splashScreen->setActive(false);
}

}  // namespace lap
