// The level tool's solver: see solve.h.
//
// How it searches. A state is the part of the play state (play/play_state.h) that the play rules
// read from one frame to the next and that the keys and the level can change: the hero's place
// (playerX, playerY), its last height (prevY, which with playerY is its vertical speed), whether
// it is in the air, the steps of the last right-arrow frame and of the next left-arrow frame
// (rightStep, leftStep: the scroll line and the left wall read them), the scroll (scrollX), the
// backdrop and its step (bgX, bgStep: scrolling goes on until bgX passes bgLimit) and the hit
// points (a touch of the enemy costs 20, and none left loses). The rest cannot change what
// happens to the hero:
// - the tuning values and the enemy's place (moveSpeed, gravity, jumpPower, goalX, bgStepBase,
//   bgLimit, bgY, enemyX, enemyY) are stored by the Reset frame and never change in play;
// - mapStep is stored by every right-arrow frame before it is read; playerFacingLeft, the
//   animation clock and the pictures are only drawn;
// - the shot (shotActive, shotX, shotY, shotVelocity) and the score are read only by the shot's
//   own steps, which write nothing but the shot, the score and a picture: no shot moves the
//   hero, ends the game or touches the hit points. So Space is left out of the search; the
//   route's shots are chosen afterwards (BestShots), for the most score the route allows.
// The search starts where the first game after the program starts begins its play, as the
// run it writes does; a later game of a session starts with the steps and the shot the last
// one left (tools/replay/verify.cpp says which), and may differ from it by a step.
// Two frames from equal states with equal keys give equal states, so the states form a finite
// graph (every field is bounded: the hero stays between the left wall and the goal, the fall
// ends the game below the level, the scroll at the level's end), and a search that visits every
// state reachable from the first frame of play without meeting a win proves there is none.
//
// The keys: Left, Right and B, in their eight combinations, are what the rules tell apart
// (Enter does nothing in play, Escape leaves it). B while in the air does what no B does, and
// Left where the next left step is 0 (at the wall) moves nothing, so neither is tried there.
//
// The order is A* on frames: a state's estimate of the frames still to go is the right-arrow
// frames it needs at least. Each frame with Right held either moves the hero one step or
// scrolls the level one step, never both; the hero cannot pass the scroll line until the
// scroll has ended (bgX below bgLimit), the scroll moves bgX by at most bgStepBase a frame, and
// the win needs playerX + moveSpeed >= goalX after a step. A frame lowers the estimate by at
// most one (a consistent estimate), so states are taken in order of their least possible
// frames to the win, and the first win met is a fastest one.
//
// Without a win the search ends once no state is left to take: every reachable state has been
// seen. That does not rest on the estimate, which can be replaced (solve.h): every state met is
// queued and taken in its turn, whatever the estimate says. One that the estimate would put in
// a turn already taken joins the turn being taken, and one met again in fewer frames than it
// was taken with is taken again. With an estimate that falls by more than one in a frame, the
// first win met need not be the fastest: it is kept while the turns before it are taken, and a
// faster win met meanwhile takes its place. So the route's speed rests only on the estimate
// never saying more than the frames a state still needs.
#include "tools/level/solve.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <limits>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "play/keys.h"
#include "play/play_rules.h"
#include "play/play_state.h"
#include "runs/game_version.h"
#include "runs/run_recorder.h"
#include "stage/collision_map.h"

namespace {

// A route keeps each frame's keys as the bits a run keeps (play/keys.h).
constexpr uint8_t SpaceBit = KeySet{GameKey::Space}.Bits();
constexpr uint8_t LeftBit = KeySet{GameKey::Left}.Bits();
constexpr uint8_t RightBit = KeySet{GameKey::Right}.Bits();
constexpr uint8_t JumpBit = KeySet{GameKey::B}.Bits();

KeySet FromBits(uint8_t bits) { return KeySet::FromBits(bits); }

// A state, packed into 16 bytes. Every field is checked to fit as it is packed: a state that
// did not would be a rule this search does not know, and it stops rather than mix two states.
struct State {
  uint32_t word[4];
  bool operator==(const State&) const = default;
};

int32_t Fit(int32_t value, int32_t low, int32_t high, const char* name) {
  if (value < low || value > high)
    throw std::runtime_error(std::string("solve: ") + name + " " + std::to_string(value) +
                             " is beyond what the search holds");
  return value;
}

uint32_t Pair(int32_t low, int32_t high) {
  return static_cast<uint16_t>(low) | static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16;
}

uint32_t Quad(int32_t a, int32_t b, int32_t c, int32_t d) {
  return static_cast<uint8_t>(a) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

int32_t Low16(uint32_t word) { return static_cast<int16_t>(word & 0xFFFF); }
int32_t High16(uint32_t word) { return static_cast<int16_t>(word >> 16); }
int32_t Byte(uint32_t word, int index) { return static_cast<int8_t>(word >> (8 * index)); }

State Capture() {
  constexpr int32_t W = 32767;
  return {{Pair(Fit(playerX, -W, W, "playerX"), Fit(playerY, -W, W, "playerY")),
           Pair(Fit(prevY, -W, W, "prevY"), Fit(scrollX, -W, W, "scrollX")),
           Pair(Fit(bgX, -W, W, "bgX"), airborne ? 1 : 0),
           Quad(Fit(rightStep, -127, 127, "rightStep"), Fit(leftStep, -127, 127, "leftStep"),
                Fit(bgStep, -127, 127, "bgStep"), Fit(hitPoint, -127, 127, "hitPoint"))}};
}

void Restore(const State& state) {
  playerX = Low16(state.word[0]);
  playerY = High16(state.word[0]);
  prevY = Low16(state.word[1]);
  scrollX = High16(state.word[1]);
  bgX = Low16(state.word[2]);
  airborne = High16(state.word[2]) != 0;
  rightStep = Byte(state.word[3], 0);
  leftStep = Byte(state.word[3], 1);
  bgStep = Byte(state.word[3], 2);
  hitPoint = Byte(state.word[3], 3);
  gameState = Play;
}

uint64_t Hash(const State& state) {
  uint64_t a = (uint64_t{state.word[0]} << 32 | state.word[1]) * 0x9E3779B97F4A7C15ull;
  uint64_t b = (uint64_t{state.word[2]} << 32 | state.word[3]) * 0xC2B2AE3D27D4EB4Full;
  uint64_t h = a ^ (b >> 29) ^ (b << 23);
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 29);
}

struct Node {
  State state;
  uint32_t parent;
  uint32_t frames;  // from the first frame of play
  // The frames still to go it was last queued with: its turn is frames + ahead. A queued entry
  // of another turn was left behind when the state was queued again.
  uint16_t ahead;
  uint8_t keys;  // held in the frame that led here
  bool expanded;
};

// The states seen, in blocks that never move (no copy of them all as they grow), and a table
// from a state to its number. A slot holds the number in its low 24 bits and 8 bits of the
// state's hash above them, so that a probe looks at a state only when those agree: each look is
// a read from far away in memory.
class StateTable {
 public:
  static constexpr uint32_t None = 0xFFFFFFFF;
  static constexpr uint32_t MaxStates = (1u << 24) - 1;  // the 24 bits, None left out

  uint32_t Size() const { return size_; }
  Node& operator[](uint32_t index) { return blocks_[index >> BlockBits][index & BlockMask]; }

  // The number of the state, or None.
  uint32_t Find(const State& state, uint64_t hash) const {
    if (slots_.empty()) return None;
    const uint32_t tag = Tag(hash);
    for (size_t slot = hash & (slots_.size() - 1);; slot = (slot + 1) & (slots_.size() - 1)) {
      const uint32_t held = slots_[slot];
      if (held == None) return None;
      if ((held & ~IndexMask) != tag) continue;
      const uint32_t index = held & IndexMask;
      if (blocks_[index >> BlockBits][index & BlockMask].state == state) return index;
    }
  }

  // Asks for the slot a state's look starts at ahead of the look: the looks of one state's
  // next states then wait for memory together, not one after the other.
  void Prefetch(uint64_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }

  // Adds a state not yet held; at most MaxStates of them.
  uint32_t Add(const Node& node, uint64_t hash) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    if ((size_ >> BlockBits) >= blocks_.size())
      blocks_.push_back(std::make_unique_for_overwrite<Node[]>(size_t{1} << BlockBits));
    const uint32_t index = size_++;
    (*this)[index] = node;
    Place(index, hash);
    return index;
  }

 private:
  static constexpr int BlockBits = 20;
  static constexpr uint32_t BlockMask = (1u << BlockBits) - 1;
  static constexpr uint32_t IndexMask = (1u << 24) - 1;

  static uint32_t Tag(uint64_t hash) { return static_cast<uint32_t>(hash >> 56) << 24; }

  void Place(uint32_t index, uint64_t hash) {
    size_t slot = hash & (slots_.size() - 1);
    while (slots_[slot] != None) slot = (slot + 1) & (slots_.size() - 1);
    slots_[slot] = Tag(hash) | index;
  }

  void Grow() {
    std::vector<uint32_t>().swap(slots_);
    // A power of two, so that a slot is a hash's low bits; four slots a state, at most half
    // of them taken before the next growth.
    slots_.assign(std::bit_ceil(std::max<size_t>(size_t{1} << 16, (size_t{size_} + 1) * 4)), None);
    for (uint32_t index = 0; index < size_; ++index) Place(index, Hash((*this)[index].state));
  }

  std::vector<std::unique_ptr<Node[]>> blocks_;
  std::vector<uint32_t> slots_;
  uint32_t size_ = 0;
};

// The shot's part of the state, as BestShots keys on it. A shot not in flight is written over
// when the next is fired, so only its direction is kept.
struct Shot {
  bool active;
  int32_t x, y, velocity;
  bool operator==(const Shot&) const = default;
};

struct ShotHash {
  size_t operator()(const Shot& shot) const {
    return Hash({{static_cast<uint32_t>(shot.active), static_cast<uint32_t>(shot.x),
                  static_cast<uint32_t>(shot.y), static_cast<uint32_t>(shot.velocity)}});
  }
};

Shot CaptureShot() {
  if (!shotActive) return {false, 0, 0, shotVelocity};
  return {true, shotX, shotY, shotVelocity};
}

// The route with Space added where it scores most. The hero moves as it did without a shot
// (nothing the shot does reaches him), so this only chooses, frame by frame, when to fire: the
// best score to each shot state, and the choices that gave it.
std::vector<uint8_t> BestShots(const CollisionMap& collisionMap,
                               const std::vector<uint8_t>& route) {
  struct Way {
    int64_t score;
    int32_t from;  // the index of the shot state a frame before
    bool fired;
  };
  std::vector<PlayRecord> before;  // the play state before each frame of the route
  StartFirstPlay();
  for (uint8_t keys : route) {
    before.push_back(CapturePlayState());
    RunPlayRules(collisionMap, FromBits(keys));
  }
  StartFirstPlay();
  std::vector<std::vector<std::pair<Shot, Way>>> layers(1);
  layers[0].push_back({CaptureShot(), {0, -1, false}});
  for (size_t frame = 0; frame < route.size(); ++frame) {
    std::unordered_map<Shot, size_t, ShotHash> index;
    std::vector<std::pair<Shot, Way>> next;
    for (size_t from = 0; from < layers[frame].size(); ++from) {
      const auto& [shot, way] = layers[frame][from];
      for (bool fire : {false, true}) {
        if (fire && shot.active) continue;  // a shot in flight: Space does nothing
        RestorePlayState(before[frame]);
        shotActive = shot.active;
        shotX = shot.x;
        shotY = shot.y;
        shotVelocity = shot.velocity;
        score = 0;
        RunPlayRules(collisionMap, FromBits(route[frame] | (fire ? SpaceBit : 0)));
        const Shot after = CaptureShot();
        const Way reached{way.score + score, static_cast<int32_t>(from), fire};
        auto [at, added] = index.try_emplace(after, next.size());
        if (added)
          next.push_back({after, reached});
        else if (reached.score > next[at->second].second.score)
          next[at->second].second = reached;
      }
    }
    layers.push_back(std::move(next));
  }
  std::vector<uint8_t> shots = route;
  const auto& last = layers.back();
  size_t at = std::max_element(
                  last.begin(), last.end(),
                  [](const auto& a, const auto& b) { return a.second.score < b.second.score; }) -
              last.begin();
  for (size_t frame = route.size(); frame > 0; --frame) {
    const Way& way = layers[frame][at].second;
    if (way.fired) shots[frame - 1] |= SpaceBit;
    at = static_cast<size_t>(way.from);
  }
  return shots;
}

// Plays the keys from the start; where the hero was in each frame, and how play ended.
RunResult PlayRoute(const CollisionMap& collisionMap, const std::vector<uint8_t>& route,
                    std::vector<LevelPlace>* places) {
  StartFirstPlay();
  if (places) places->push_back({HeroLevelX(), playerY});
  int64_t frames = 0;
  for (uint8_t keys : route) {
    RunPlayRules(collisionMap, FromBits(keys));
    ++frames;
    if (places) places->push_back({HeroLevelX(), playerY});
    if (gameState != Play) break;
  }
  return {EndOfPlay(), score, hitPoint, frames};
}

}  // namespace

// The right-arrow frames the state needs at least before it wins (see the top of the file).
int32_t FramesToGoAtLeast() {
  int32_t scrolls = 0;
  if (bgX >= bgLimit && bgStepBase > 0) scrolls = (bgX - bgLimit) / bgStepBase + 1;
  const int32_t distance = goalX - moveSpeed - playerX;  // the win's step starts here or later
  const int32_t steps = distance <= 0 ? 1 : (distance + moveSpeed - 1) / moveSpeed;
  return scrolls + std::max(steps, 1);
}

void StartFirstPlay() {
  ClearPlayState();
  StartPlay();
}

int32_t HeroLevelX() { return playerX - scrollX; }

SolveResult SolveLevel(const CollisionMap& collisionMap, const SolveLimits& limits,
                       FramesToGoEstimate estimate) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  SolveResult result;
  result.reached.assign(size_t{ReachedColumns} * ReachedRows, false);
  auto mark = [&] {
    const int32_t x = HeroLevelX();
    result.farthestX = std::max(result.farthestX, x);
    if (x >= 0 && playerY >= 0 && x < ReachedColumns * ReachedSquare &&
        playerY < ReachedRows * ReachedSquare)
      result.reached[size_t(x / ReachedSquare) * ReachedRows + playerY / ReachedSquare] = true;
  };

  StateTable table;
  // The states to take, in turns by their least possible frames to the win; the latest first
  // within a turn, which runs on along a route before trying its neighbours.
  std::vector<std::vector<uint32_t>> open;
  size_t least = 0;  // the turn being taken
  // Queues a state in the turn its frames and the estimate give it, the play state restored
  // to it; in the turn being taken if that one is past.
  auto push = [&](uint32_t index) {
    Node& node = table[index];
    const size_t turn = std::max<size_t>(
        node.frames + Fit(estimate(), 0, std::numeric_limits<uint16_t>::max(), "the estimate"),
        least);
    node.ahead = static_cast<uint16_t>(turn - node.frames);
    if (open.size() <= turn) open.resize(turn + 1);
    open[turn].push_back(index);
  };

  StartFirstPlay();
  mark();
  result.farthestX = HeroLevelX();
  {
    const State first = Capture();
    table.Add({first, StateTable::None, 0, 0, 0, false}, Hash(first));
    push(0);
  }

  // The fastest win met so far: the state it was met from and the keys that won.
  uint32_t winFrom = StateTable::None;
  uint8_t winKeys = 0;
  uint32_t winFrames = std::numeric_limits<uint32_t>::max();
  int64_t taken = 0;
  // A turn at or past the win's frames holds no faster one.
  for (; least < open.size() && least < winFrames; ++least) {
    while (!open[least].empty() && least < winFrames) {
      const uint32_t index = open[least].back();
      open[least].pop_back();
      Node node = table[index];
      if (node.expanded || node.frames + node.ahead != least) continue;  // queued again since
      table[index].expanded = true;
      Restore(node.state);

      if (++taken % 4096 == 0) {
        result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (result.seconds > limits.seconds) {
          result.answer = SolveAnswer::OutOfTime;
          result.statesVisited = table.Size();
          return result;
        }
      }

      const bool canJump = !airborne;
      const bool canStepLeft = leftStep != 0;
      // The keys in the order a route would rather hold them: the first that wins is the
      // route's last frame, and where jumping wins no time the route stays on the ground,
      // where the shots hit (the states are pushed in reverse, so the first is taken first).
      constexpr uint8_t R = 1, L = 2, J = 4;
      constexpr uint8_t Choices[8] = {R, R | J, 0, J, L, L | J, L | R, L | R | J};
      struct Next {
        State state;
        uint64_t hash;
        uint8_t keys;
      };
      Next nexts[8];
      int nextCount = 0;
      bool won = false;
      for (const uint8_t choice : Choices) {
        const bool right = choice & R, left = choice & L, jump = choice & J;
        if ((jump && !canJump) || (left && !canStepLeft)) continue;
        const uint8_t bits = static_cast<uint8_t>((right ? RightBit : 0) | (left ? LeftBit : 0) |
                                                  (jump ? JumpBit : 0));
        Restore(node.state);
        RunPlayRules(collisionMap, FromBits(bits));
        ++result.framesSimulated;
        if (gameState == Win) {
          won = true;
          if (node.frames + 1 < winFrames) {
            winFrom = index;
            winKeys = bits;
            winFrames = node.frames + 1;
          }
          break;
        }
        if (gameState != Play) continue;  // fallen, or out of hit points
        mark();
        Next& next = nexts[nextCount++];
        next.state = Capture();
        next.hash = Hash(next.state);
        next.keys = bits;
        table.Prefetch(next.hash);
      }
      // After a win, no next state wins sooner.
      if (won) continue;
      uint32_t pushed[8];
      int pushedCount = 0;
      const uint32_t frames = node.frames + 1;
      for (int n = 0; n < nextCount; ++n) {
        const Next& next = nexts[n];
        const uint32_t known = table.Find(next.state, next.hash);
        if (known == StateTable::None) {
          if (table.Size() >= std::min<int64_t>(limits.states, StateTable::MaxStates)) {
            result.answer = SolveAnswer::OutOfRoom;
            result.statesVisited = table.Size();
            result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
            return result;
          }
          pushed[pushedCount++] =
              table.Add({next.state, index, frames, 0, next.keys, false}, next.hash);
        } else if (Node& seen = table[known]; frames < seen.frames) {
          // Met sooner: taken again if it was taken, which only an estimate falling by more
          // than one in a frame brings about.
          seen.parent = index;
          seen.frames = frames;
          seen.keys = next.keys;
          seen.expanded = false;
          pushed[pushedCount++] = known;
        }
      }
      while (pushedCount > 0) {
        const uint32_t next = pushed[--pushedCount];
        Restore(table[next].state);
        push(next);
      }
    }
    std::vector<uint32_t>().swap(open[least]);
  }
  result.statesVisited = table.Size();
  // The search's own time: choosing the shots and playing the route come after it.
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();

  if (winFrom != StateTable::None) {
    std::vector<uint8_t> route{winKeys};
    for (uint32_t at = winFrom; table[at].parent != StateTable::None; at = table[at].parent)
      route.push_back(table[at].keys);
    std::reverse(route.begin(), route.end());
    result.route = BestShots(collisionMap, route);
    result.result = PlayRoute(collisionMap, result.route, &result.routePlaces);
    // The shots cannot change the hero's play; were they to, the route without them stands.
    const RunResult without = PlayRoute(collisionMap, route, nullptr);
    if (result.result.end != RunEnd::Won || result.result.playFrames != without.playFrames ||
        result.result.hitPoints != without.hitPoints) {
      result.route = route;
      result.routePlaces.clear();
      result.result = PlayRoute(collisionMap, route, &result.routePlaces);
    }
    result.answer = SolveAnswer::Winnable;
  } else {
    result.answer = SolveAnswer::NotWinnable;
  }
  return result;
}

Run RouteRun(const CollisionMap& collisionMap, const std::vector<uint8_t>& route,
             const std::string& mapSha256, const std::string& collisionSha256) {
  StartFirstPlay();
  RunRecorder recorder(GameVersion(), mapSha256, collisionSha256);
  recorder.Begin({GameKey::Enter});
  for (uint8_t keys : route) {
    recorder.BeforeFrame(FromBits(keys));
    RunPlayRules(collisionMap, FromBits(keys));
    recorder.AfterFrame(Play);
    if (gameState != Play) break;
  }
  // The frame of the end picture, no key held: it leaves the play state as it is.
  recorder.BeforeFrame({});
  if (gameState == Win || gameState == Lose) recorder.AfterFrame(static_cast<GameState>(gameState));
  recorder.FinishWithoutEndPicture();
  std::string why;
  std::optional<Run> run = recorder.Take(why);
  if (!run) throw std::runtime_error("solve: the route could not be recorded: " + why);
  return *run;
}
