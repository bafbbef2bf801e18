/*
 * Checks the settings from storage to screen: the stored switches, the toggles that change them,
 * the panel that pauses the game, and small widgets such as the button punch, the frame rate label
 * and the safe area. A FakeAudio takes the audio manager's place, so a toggle's effect can be read
 * as a volume request. The usual path is a pointer event on a toggle, which updates the settings,
 * the preferences and the volume, and then slides the knob. The settings are initialised before a
 * panel, because its toggles take their first value from them.
 */
#include <gtest/gtest.h>

#include "MenusFixture.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Texture.h"
#include "menus/FPSText.h"
#include "menus/QXButton.h"
#include "menus/QXToggle.h"
#include "menus/SafeArea.h"
#include "menus/SettingsPanel.h"
#include "services/audio/VolumeControl.h"

using namespace menutest;

namespace {
// Stands in for the audio manager: remembers the last volume requests.
class FakeAudio : public engine::Behaviour, public VolumeControl {
public:
    // The volumes start at 1, a value that switching off does not request, so a changed number
    // proves that a call arrived.
    float sound = 1, music = 1, soundFade = 0;
    void SetSoundVolume(float v, float d) override {
        sound = v;
        soundFade = d;
    }
    void SetMusicVolume(float v, float) override { music = v; }
};

class SettingsTest : public MenusTest {
protected:
    SettingsTest() {
        engine::TypeInfoOf<FakeAudio>().name = "AudioManager";
        audio = Make("Audio")->AddComponent<FakeAudio>();
        root->audioManager.Set(audio);
    }
    // Builds a toggle whose knob rests at x = 40 when on and at -40 when off. The sprites are
    // fixture members, so tests can tell the states apart by comparing addresses.
    QXToggle* MakeToggle(engine::Transform* parent) {
        engine::SceneObject* o = Child("Toggle", parent);
        auto* knob = Child("Knob", &o->transform())->AddComponent<engine::Image>();
        auto* t = o->AddComponent<QXToggle>();
        t->icon = knob;
        t->activeSprite = &on;
        t->passiveSprite = &off;
        t->enabledPosition = {40.0f, 0.0f};
        t->disablePosition = {-40.0f, 0.0f};
        return t;
    }
    FakeAudio* audio;
    engine::Sprite on, off;
};
}  // namespace

TEST_F(SettingsTest, StoredSwitchesReadOnlyOneAsOn) {
    struct Case {
        const char* name;
        int vibration, sound, music;  // -1: absent
        bool vibOn, soundOn, musicOn;
    };
    EventLog events(Bus(), {EventTypes::VibrationChange});
    // An absent value counts as on, while a stored one must be exactly 1. In "music 2" the 2
    // therefore reads as off, and the missing vibration entry as on.
    for (Case c : {Case{"fresh install", -1, -1, -1, true, true, true}, Case{"music 2", -1, 1, 2, true, true, false},
                   Case{"all off", 0, 0, 0, false, false, false}}) {
        SCOPED_TRACE(c.name);
        engine::Prefs::DeleteAll();
        if (c.vibration >= 0) engine::Prefs::SetInt("VibrationState", c.vibration);
        if (c.sound >= 0) engine::Prefs::SetInt("SoundFxState", c.sound);
        if (c.music >= 0) engine::Prefs::SetInt("MusicState", c.music);
        events.seen.clear();
        bool announced = false;
        // The handler is a plain static function and can't capture a local, so the announced value
        // leaves through a static pointer.
        struct Probe {
            static bool*& Out() {
                static bool* o = nullptr;
                return o;
            }
            static void On(Tandrix::Managers::Events::BoolArgs* a) { *Out() = a->value; }
        };
        Probe::Out() = &announced;
        Bus().Register(EventTypes::VibrationChange, EventHandler::Of(&Probe::On));
        settings->Initialize();
        // The pointer refers to a variable of this pass, so the handler must be gone before the
        // pass ends.
        Bus().Unregister(EventTypes::VibrationChange, EventHandler::Of(&Probe::On));
        EXPECT_EQ(settings->VibOn(), c.vibOn);
        EXPECT_EQ(settings->SoundFx(), c.soundOn);
        EXPECT_EQ(settings->Music(), c.musicOn);
        // Initialize announces the vibration state once, whether it was stored or assumed.
        EXPECT_EQ(events.seen.size(), 1u);
        EXPECT_EQ(announced, c.vibOn);
        EXPECT_EQ(engine::Haptics::Get().enabled(), c.vibOn);
    }
}

TEST_F(SettingsTest, VibrationOffSilencesHapticPulses) {
    settings->Initialize();
    // Counting starts after the settings are up, so the totals cover just the two pulses below.
    engine::Haptics::Get().ResetCounts();
    settings->ChangeVib(false);
    engine::Haptics::Get().Light();
    EXPECT_EQ(engine::Haptics::Get().total(), 0);
    EXPECT_EQ(engine::Prefs::GetInt("VibrationState", -1), 0);
    settings->ChangeVib(true);
    engine::Haptics::Get().Light();
    EXPECT_EQ(engine::Haptics::Get().total(), 1);
}

TEST_F(SettingsTest, TappingTheSoundToggleSlidesStoresAndFades) {
    settings->Initialize();
    auto* panel = Panel<SettingsPanel>("Settings");
    panel->soundToggle = MakeToggle(&panel->transform());
    panel->musicToggle = MakeToggle(&panel->transform());
    panel->vibToggle = MakeToggle(&panel->transform());
    panel->Initialize();
    QXToggle& t = *panel->soundToggle;
    EXPECT_TRUE(t.value);
    EXPECT_EQ(t.icon->sprite.get(), &on);
    EXPECT_EQ(t.icon->rectTransform().anchoredPosition().x, 40.0f);

    engine::Time::SetTimeScale(0.0f);  // the slide runs on real time
    engine::PointerEventData e;
    t.OnPointerDown(e);
    EXPECT_TRUE(t.value);  // a touch down alone does nothing
    t.OnPointerUp(e);
    EXPECT_FALSE(t.value);
    EXPECT_EQ(t.icon->sprite.get(), &off);
    // The value, sprite, stored entry and volume change at once on release; the knob is the one
    // part that takes time.
    EXPECT_EQ(engine::Prefs::GetInt("SoundFxState", -1), 0);
    EXPECT_FALSE(settings->SoundFx());
    EXPECT_EQ(audio->sound, -80.0f);
    EXPECT_EQ(audio->soundFade, 0.5f);
    // The first check falls in the middle of the slide, the second at 0.45 s, when the knob has to
    // rest exactly on -40.
    Seconds(0.2f);
    const float x = t.icon->rectTransform().anchoredPosition().x;
    EXPECT_GT(x, -40.0f);
    EXPECT_LT(x, 40.0f);
    Seconds(0.25f);
    EXPECT_FLOAT_EQ(t.icon->rectTransform().anchoredPosition().x, -40.0f);

    panel->musicToggle->OnPointerUp(e);
    EXPECT_EQ(engine::Prefs::GetInt("MusicState", -1), 0);
    EXPECT_EQ(audio->music, -80.0f);
}

TEST_F(SettingsTest, OpenPausesOnRealTimeExitResumesRestartRaisesInOrder) {
    settings->Initialize();
    auto* panel = Panel<SettingsPanel>("Settings");
    panel->soundToggle = MakeToggle(&panel->transform());
    panel->musicToggle = MakeToggle(&panel->transform());
    panel->vibToggle = MakeToggle(&panel->transform());
    panel->appearTime = 0.5f;
    panel->Initialize();
    // Starting from 0 makes the fade last its full 0.5 s, longer than the slowdown of the game
    // clock.
    panel->canvasGroup->alpha = 0.0f;
    panel->sceneObject().SetActive(false);

    EventLog events(Bus(), {EventTypes::OnPause, EventTypes::OnResume, EventTypes::OnRestartClick,
                            EventTypes::LoadSceneStart});
    panel->Open();
    EXPECT_TRUE(panel->sceneObject().activeSelf());
    // The clock eases down instead of stopping dead: part way at 0.15 s, 0 at 0.35 s. The last
    // check, at 0.55 s, is just past the end of the fade.
    Seconds(0.15f);
    EXPECT_GT(engine::Time::timeScale(), 0.0f);
    EXPECT_LT(engine::Time::timeScale(), 1.0f);
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    Seconds(0.2f);  // the fade keeps going while paused
    EXPECT_FLOAT_EQ(panel->canvasGroup->alpha, 1.0f);

    panel->Restart();
    Seconds(0.35f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    // OnResume comes last, after the restart click and the scene load have been raised.
    EXPECT_EQ(events.seen, (std::vector<std::string>{"OnPause", "OnRestartClick", "LoadSceneStart", "OnResume"}));
}

TEST_F(SettingsTest, SecondClickCompletesTheFirstPunch) {
    engine::SceneObject* o = Child("Button", &canvasObj->transform());
    auto* b = o->AddComponent<QXButton>();
    engine::Time::SetTimeScale(0.0f);
    b->OnClick();
    // Three frames are enough for the punch to move the scale away from 1 without finishing.
    Frames(3);
    EXPECT_NE(o->transform().localScale().x, 1.0f);
    engine::TweenHandle first = b->punchTween;
    b->OnClick();
    // The first punch has to be finished before the second begins. If the second took a half-way
    // scale as its base, the button would settle at a size other than 1.
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(b->punchTween.IsActive());
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(o->transform().localScale().x, 1.0f);
}

TEST_F(SettingsTest, FrameRateLabel) {
    auto* label = Child("Fps", &canvasObj->transform())->AddComponent<engine::Text>();
    auto* fps = label->sceneObject().AddComponent<FPSText>();
    fps->fpsText = label;
    // The first frame adds a tenth of 1/60 s to 0, which gives 1/600 s and so a rate of 600.
    Frames(1);
    EXPECT_EQ(label->text, "600");  // the smoothing starts from 0: ten times the rate
    Seconds(3.0f);
    // Rounded up: the smoothed time approaches 1/60 from below.
    EXPECT_NEAR(std::stoi(label->text), 60, 1);
    engine::Time::SetTimeScale(0.0f);
    Frames(2);
    // A pause shows 0 right away, without waiting for the smoothed time to die down.
    EXPECT_EQ(label->text, "0");
    EXPECT_EQ(FPSText::RateFor(0.0f), 0);
}

TEST_F(SettingsTest, SafeAreaAnchors) {
    struct Case {
        engine::Rect area;
        float w, h;
        engine::Vector2 min, max;
    };
    // Anchors are fractions of the screen: 100 / 1920 at the bottom and (100 + 1700) / 1920 at the
    // top. A screen of size 0 gives the full range from 0 to 1 instead of a division by zero.
    for (Case c : {Case{{0, 100, 1080, 1700}, 1080, 1920, {0, 100.0f / 1920}, {1, 1800.0f / 1920}},
                   Case{{10, 10, 10, 10}, 0, 0, {0, 0}, {1, 1}}}) {
        engine::Vector2 mn, mx;
        SafeArea::AnchorsFor(c.area, c.w, c.h, mn, mx);
        EXPECT_FLOAT_EQ(mn.x, c.min.x);
        EXPECT_FLOAT_EQ(mn.y, c.min.y);
        EXPECT_FLOAT_EQ(mx.x, c.max.x);
        EXPECT_FLOAT_EQ(mx.y, c.max.y);
    }
    // The same numbers again, this time through the component, which has to apply them to its own
    // rect within a frame.
    engine::Screen::SetSafeArea({0, 100, 1080, 1700});
    auto* fit = Child("Safe", &canvasObj->transform())->AddComponent<SafeArea>();
    Frames(1);
    EXPECT_FLOAT_EQ(fit->rectTransform->anchorMin().y, 100.0f / 1920);
    EXPECT_FLOAT_EQ(fit->rectTransform->anchorMax().y, 1800.0f / 1920);
}
