// The soak's player: seeded random keys, held for random runs of frames, chosen to suit the
// screen the game is on so that games are varied (won, lost by falling or by contact, left with
// Escape) and the program keeps going from one game to the next.
#pragma once

#include <cstdint>

#include "play/keys.h"

// SplitMix64: small, fast and the same on every compiler and library, so that a seed gives the
// same keys everywhere (the standard library's distributions do not promise that).
class SplitMix64 {
 public:
  explicit SplitMix64(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // A number from 0 to n - 1 (n > 0).
  uint64_t Below(uint64_t n);
  // True with the given probability.
  bool Chance(double probability);

 private:
  uint64_t state_;
};

// Chooses the keys held in each frame.
class RandomKeys {
 public:
  explicit RandomKeys(uint64_t seed) : random_(seed) {}
  // The keys to hold through the next frame, given the screen the game is on now (gameState),
  // whether the player has just come to the one place where it touches the enemy, and whether
  // it stands at the end of its ground, a step from falling. A run of keys ends early when the
  // screen changes. Escape is never held when gameState is Reset: the Escape check that may
  // come next would end the program.
  KeySet Next(int32_t gameState, bool atEnemy, bool atEdge);

 private:
  void StartRun(int32_t gameState);
  void StandStill();
  void JumpTheGap();

  SplitMix64 random_;
  KeySet keys_;
  int64_t framesLeft_ = 0;
  int32_t screen_ = -1;
  bool wasAtEnemy_ = false;
  bool wasAtEdge_ = false;
};
