// Gamepads on the real SDL backend, with SDL's virtual joystick standing in for a pad and SDL's
// dummy video driver for the display: a pad held like a replay script of keys gives the game
// the same keys, frame by frame, as the script; so replayed, it gives the same game. The pad is
// plugged in before the game starts or during play, with the D-pad or the left stick; pulled
// out, it holds nothing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "sdl/virtual_pad.h"
#include "shell/player_input.h"
#include "tools/replay/replay_script.h"

namespace fs = std::filesystem;

namespace {

// How a pad holds the arrows: with the D-pad, or with the left stick pushed all the way (the
// D-pad only where both are held, which a stick cannot do).
enum class Arrows { DPad, Stick };

// Holds the keys of one frame of a script on the pad.
void Hold(VirtualPad& pad, KeySet keys, Arrows arrows) {
  pad.Button(SDL_CONTROLLER_BUTTON_START, keys.Has(GameKey::Enter));
  pad.Button(SDL_CONTROLLER_BUTTON_X, keys.Has(GameKey::Space));
  pad.Button(SDL_CONTROLLER_BUTTON_BACK, keys.Has(GameKey::Escape));
  pad.Button(SDL_CONTROLLER_BUTTON_A, keys.Has(GameKey::B));
  const bool left = keys.Has(GameKey::Left), right = keys.Has(GameKey::Right);
  const bool stick = arrows == Arrows::Stick && left != right;
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, left && !stick);
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, right && !stick);
  pad.StickX(!stick ? 0 : left ? -32768 : 32767);
}

// The keys the game reads in this frame.
KeySet KeysRead() { return PlayerInput().Keys(); }

std::vector<KeySet> Frames(const ReplayScript& script) {
  std::vector<KeySet> frames;
  for (const ReplayScript::Run& run : script.runs)
    frames.insert(frames.end(), run.frames, run.keys);
  return frames;
}

std::string AsScript(const std::vector<KeySet>& frames) {
  std::string text;
  for (KeySet keys : frames) text += KeyNames(keys) + "\n";
  return text;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The game's platform on SDL's dummy drivers, as the game starts it.
class Gamepad : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void StartGame() {
    SetWindowed(1);
    ASSERT_EQ(InitPlatform(), 0) << PlatformError();
    SetScreenMode(1920, 1080, 32, 60);
  }
  void TearDown() override {
    EndPlatform();
    SDL_Quit();
  }
  // One frame's event pumping, as every screen loop begins.
  static void Frame() { ASSERT_EQ(PumpMessages(), 0); }
};

// Every replay of the tests, held on a pad plugged in while the title shows, with the D-pad and
// with the stick: the game reads the script's keys in every frame, so the game replays the same.
TEST_F(Gamepad, APadHeldLikeAScriptGivesTheGameTheScriptsKeys) {
  StartGame();
  Frame();
  for (Arrows arrows : {Arrows::DPad, Arrows::Stick}) {
    for (const auto& entry :
         fs::directory_iterator(fs::path(TESSARUN_SOURCE_DIR) / "tests/replays")) {
      if (entry.path().extension() != ".replay") continue;
      std::string error;
      const auto script = ParseReplayScript(ReadText(entry.path()), error);
      ASSERT_TRUE(script) << entry.path() << error;
      const std::vector<KeySet> wanted = Frames(*script);
      VirtualPad pad;  // plugged in during the game
      std::vector<KeySet> read;
      for (KeySet keys : wanted) {
        Hold(pad, keys, arrows);
        Frame();
        read.push_back(KeysRead());
      }
      EXPECT_EQ(AsScript(read), AsScript(wanted))
          << entry.path().filename()
          << (arrows == Arrows::Stick ? " with the stick" : " with the D-pad");
      pad.Unplug();
      Frame();
      EXPECT_TRUE(KeysRead().Empty()) << "a pad pulled out holds no key";
    }
  }
}

// A pad plugged in before the game starts plays from the first frame; pulled out with keys
// held, it lets them go; plugged in again, it plays again.
TEST_F(Gamepad, PluggedInBeforeTheStartOrAgainAfterBeingPulledOut) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
  auto pad = std::make_unique<VirtualPad>();
  pad->Button(SDL_CONTROLLER_BUTTON_START, true);
  StartGame();
  Frame();
  EXPECT_EQ(IsKeyDown(KeyEnter), 1);
  const KeySet held{GameKey::Space, GameKey::Left, GameKey::Right};
  Hold(*pad, held, Arrows::DPad);
  Frame();
  EXPECT_EQ(KeysRead(), held);
  pad->Unplug();
  Frame();
  EXPECT_TRUE(KeysRead().Empty());
  pad = std::make_unique<VirtualPad>();
  pad->Button(SDL_CONTROLLER_BUTTON_A, true);
  Frame();
  EXPECT_EQ(IsKeyDown(KeyB), 1);
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

// The left stick counts beyond a quarter of its travel, either way; the other buttons and the
// right stick hold none of the game's keys (some steer a watched run: below).
TEST_F(Gamepad, StickDeadZoneAndUnusedControls) {
  StartGame();
  VirtualPad pad;
  struct Case {
    Sint16 x;
    bool left, right;
  };
  const Case cases[] = {{0, false, false},     {8192, false, false}, {-8192, false, false},
                        {8193, false, true},   {-8193, true, false}, {32767, false, true},
                        {-32768, true, false}, {4000, false, false}};
  for (const Case& c : cases) {
    pad.StickX(c.x);
    Frame();
    EXPECT_EQ(IsKeyDown(KeyLeft), c.left) << c.x;
    EXPECT_EQ(IsKeyDown(KeyRight), c.right) << c.x;
  }
  pad.StickX(0);
  for (SDL_GameControllerButton button :
       {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_GUIDE,
        SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_UP,
        SDL_CONTROLLER_BUTTON_DPAD_DOWN}) {
    pad.Button(button, true);
    Frame();
    EXPECT_TRUE(KeysRead().Empty()) << SDL_GameControllerGetStringForButton(button);
    pad.Button(button, false);
  }
}

// While a run is watched the pad steers it as the keyboard does (shell/watch.h): each of these
// buttons holds its key alone, and none of the game's keys.
TEST_F(Gamepad, ButtonsThatSteerAWatchedRun) {
  StartGame();
  VirtualPad pad;
  const std::pair<SDL_GameControllerButton, int> cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, KeyUp},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, KeyDown},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, KeyPageUp},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, KeyPageDown},
      {SDL_CONTROLLER_BUTTON_Y, KeyHome},
  };
  for (const auto& [button, key] : cases) {
    SCOPED_TRACE(SDL_GameControllerGetStringForButton(button));
    pad.Button(button, true);
    Frame();
    for (const auto& [other, otherKey] : cases) EXPECT_EQ(IsKeyDown(otherKey), otherKey == key);
    EXPECT_TRUE(KeysRead().Empty());
    pad.Button(button, false);
    Frame();
    EXPECT_EQ(IsKeyDown(key), 0);
  }
}

}  // namespace
