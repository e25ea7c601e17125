// The game's six keys, and the set of them that one frame holds. Whoever plays (the player at
// the machine, a run being watched, the solver, the board's verifier) gives the game a KeySet a
// frame, and a run keeps each frame's set as its bits. The order below is the bits' order, and
// so part of the run format: it never changes.
#pragma once

#include <cstdint>
#include <initializer_list>

enum class GameKey : uint8_t { Enter, Space, Escape, Left, Right, B };

constexpr GameKey GameKeys[] = {GameKey::Enter, GameKey::Space, GameKey::Escape,
                                GameKey::Left,  GameKey::Right, GameKey::B};
constexpr int GameKeyCount = sizeof GameKeys / sizeof GameKeys[0];

class KeySet {
 public:
  constexpr KeySet() = default;
  constexpr KeySet(std::initializer_list<GameKey> keys) {
    for (const GameKey key : keys) bits_ |= Bit(key);
  }
  // The set a run's bits name; bits beyond the six keys are no key.
  static constexpr KeySet FromBits(uint32_t bits) {
    KeySet keys;
    keys.bits_ = static_cast<uint8_t>(bits & AllBits);
    return keys;
  }

  constexpr bool Has(GameKey key) const { return (bits_ & Bit(key)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr KeySet With(GameKey key) const { return FromBits(bits_ | Bit(key)); }
  constexpr KeySet Without(GameKey key) const { return FromBits(bits_ & ~Bit(key)); }
  constexpr KeySet With(KeySet keys) const { return FromBits(bits_ | keys.bits_); }
  // The bits a run keeps.
  constexpr uint8_t Bits() const { return bits_; }

  constexpr bool operator==(const KeySet&) const = default;

 private:
  static constexpr uint32_t AllBits = (1u << GameKeyCount) - 1;
  static constexpr uint8_t Bit(GameKey key) {
    return static_cast<uint8_t>(1u << static_cast<int>(key));
  }

  uint8_t bits_ = 0;
};
