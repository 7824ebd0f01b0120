#include "solver/generator.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "model/jump_rules.h"
#include "model/model.h"
#include "solver/stage_codes.h"

namespace rirezur2::solver {

std::uint64_t Random::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int Random::Below(int n) {
  return n <= 1 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(n));
}

// ---- Symmetries -------------------------------------------------------------------------------

std::vector<LatticeMap> SymmetriesOfMode(std::int32_t mode) {
  std::vector<Direction> directions;
  for (const Direction& d : kSearchOrder) {
    if (IsDirectionOfMode(mode, d.dx, d.dy)) directions.push_back(d);
  }
  const auto isDirection = [&](int dx, int dy) {
    return std::any_of(directions.begin(), directions.end(),
                       [&](const Direction& d) { return d.dx == dx && d.dy == dy; });
  };
  std::vector<LatticeMap> maps = {{1, 0, 0, 1}};
  for (int a = -1; a <= 1; ++a) {
    for (int b = -1; b <= 1; ++b) {
      for (int c = -1; c <= 1; ++c) {
        for (int d = -1; d <= 1; ++d) {
          if (a * d - b * c == 0 || (a == 1 && b == 0 && c == 0 && d == 1)) continue;
          // A map that sends every direction to a direction sends the set onto itself, being
          // one to one.
          const bool keeps =
              std::all_of(directions.begin(), directions.end(), [&](const Direction& v) {
                return isDirection(a * v.dx + b * v.dy, c * v.dx + d * v.dy);
              });
          if (keeps) maps.push_back({a, b, c, d});
        }
      }
    }
  }
  return maps;
}

namespace {

std::string KeyUnder(const StageCodes& codes, const LatticeMap& m, bool shapeOnly) {
  std::vector<std::tuple<int, int, int>> cells;
  for (int k = 0; k < kCellCount; ++k) {
    if (codes[k] == CellNone) continue;
    const int x = ColumnOf(k), y = RowOf(k);
    cells.emplace_back(m.c * x + m.d * y, m.a * x + m.b * y, shapeOnly ? 1 : codes[k]);
  }
  if (cells.empty()) return {};
  int minX = 1 << 20, minY = 1 << 20;
  for (const auto& [y, x, code] : cells) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
  }
  std::sort(cells.begin(), cells.end());
  std::string key;
  for (const auto& [y, x, code] : cells) {
    key += static_cast<char>('a' + (y - minY));
    key += static_cast<char>('a' + (x - minX));
    key += static_cast<char>('0' + code);
  }
  return key;
}

std::string MinimalKey(const StageCodes& codes, std::int32_t mode, bool shapeOnly) {
  std::string best;
  bool first = true;
  for (const LatticeMap& m : SymmetriesOfMode(mode)) {
    std::string key = KeyUnder(codes, m, shapeOnly);
    if (first || key < best) best = std::move(key);
    first = false;
  }
  return best;
}

}  // namespace

std::string CanonicalKey(const StageCodes& codes, std::int32_t mode) {
  return MinimalKey(codes, mode, false);
}

std::string CanonicalShapeKey(const StageCodes& codes, std::int32_t mode) {
  return MinimalKey(codes, mode, true);
}

// ---- Difficulty -------------------------------------------------------------------------------

double DifficultyScore(const Result& result) {
  const double effort =
      std::log10(static_cast<double>(std::max<std::uint64_t>(result.positions, 1)));
  return 3.0 * result.moves + 0.5 * result.jumps + effort;
}

namespace {

// The least score of each level above the first: a level is the scores from its bound up to the
// next one's.
constexpr double kLevelBounds[] = {7.0, 11.0, 15.0, 19.0};

}  // namespace

int StarLevel(double score) {
  int level = 1;
  for (double bound : kLevelBounds) level += score >= bound ? 1 : 0;
  return level;
}

double ScoreAboveLevel(int level) {
  if (level < 1 || level > 4) throw std::invalid_argument("no star level below 5");
  return kLevelBounds[level - 1];
}

namespace {

// The moves of the shipped stages of each level, fewest and most, as made from kShippedSeed
// (the shipped sets' test holds them to data/); kMasterLevel's fewest are those of the fifth
// hardest shipped stage.
constexpr MovesRange kNormalMoves[] = {{1, 2}, {2, 2}, {2, 3}, {3, 4}, {6, 15}, {9, kNoMostMoves}};
constexpr MovesRange kVariantMoves[] = {{1, 1}, {2, 2},  {3, 3},
                                        {3, 4}, {8, 21}, {10, kNoMostMoves}};

}  // namespace

MovesRange MovesOfLevel(std::int32_t mode, int level) {
  if (mode != kNormalMode && mode != kVariantMode) throw std::invalid_argument("no such mode");
  if (level < 1 || level > kMasterLevel) throw std::invalid_argument("no such star level");
  return (mode == kNormalMode ? kNormalMoves : kVariantMoves)[level - 1];
}

bool FitsLevel(const Result& result, std::int32_t mode, int level) {
  const MovesRange moves = MovesOfLevel(mode, level);
  return result.outcome == Outcome::Solved &&
         StarLevel(DifficultyScore(result)) == StoredLevel(level) && result.moves >= moves.fewest &&
         result.moves <= moves.most;
}

}  // namespace rirezur2::solver

namespace rirezur2::solver {

namespace {

// True when every square can be reached from every other by steps in the mode's directions.
bool SquaresConnected(const StageCodes& codes, std::int32_t mode) {
  int first = -1, count = 0;
  for (int k = 0; k < kCellCount; ++k) {
    if (codes[k] != CellNone) {
      ++count;
      if (first < 0) first = k;
    }
  }
  if (first < 0) return false;
  std::array<bool, kCellCount> seen{};
  std::vector<int> stack = {first};
  seen[first] = true;
  int reached = 0;
  while (!stack.empty()) {
    const int k = stack.back();
    stack.pop_back();
    ++reached;
    for (const Direction& d : kSearchOrder) {
      if (!IsDirectionOfMode(mode, d.dx, d.dy)) continue;
      const int x = ColumnOf(k) + d.dx, y = RowOf(k) + d.dy;
      if (!OnBoard(x, y)) continue;
      const int n = CellIndexOf(x, y);
      if (codes[n] == CellNone || seen[n]) continue;
      seen[n] = true;
      stack.push_back(n);
    }
  }
  return reached == count;
}

}  // namespace

StageCodes RandomCandidate(Random& random, std::int32_t mode, int level) {
  for (;;) {
    StageCodes codes{};
    const int width = 4 + random.Below(3);
    const int height = 4 + random.Below(3);
    const int left = 1 + random.Below(7 - width);
    const int top = 1 + random.Below(7 - height);
    for (int y = top; y < top + height; ++y) {
      for (int x = left; x < left + width; ++x) codes[CellIndexOf(x, y)] = CellEmpty;
    }
    // Holes, either scattered or mirrored through the middle of the rectangle (a point
    // reflection, which is a symmetry of both lattices).
    const bool mirrored = random.Chance(50);
    const int holes = random.Below(width * height / 3 + 1);
    for (int h = 0; h < holes; ++h) {
      const int x = left + random.Below(width);
      const int y = top + random.Below(height);
      codes[CellIndexOf(x, y)] = CellNone;
      if (mirrored)
        codes[CellIndexOf(2 * left + width - 1 - x, 2 * top + height - 1 - y)] = CellNone;
    }
    std::vector<int> squares;
    for (int k = 0; k < kCellCount; ++k) {
      if (codes[k] != CellNone) squares.push_back(k);
    }
    static constexpr int kFewest[] = {3, 4, 5, 6, 7};
    static constexpr int kSpread[] = {3, 4, 5, 6, 7};
    const int stars = StoredLevel(level);
    const int pieces = kFewest[stars - 1] + random.Below(kSpread[stars - 1]);
    if (static_cast<int>(squares.size()) < pieces + 3 || !SquaresConnected(codes, mode)) continue;
    int bellyUp = 0;
    for (int i = 0; i < pieces; ++i) {
      const int j = i + random.Below(static_cast<int>(squares.size()) - i);
      std::swap(squares[i], squares[j]);
      const bool belly = random.Chance(55);
      codes[squares[i]] = belly ? CellBellyUp : CellShellUp;
      bellyUp += belly ? 1 : 0;
    }
    if (bellyUp == 0) continue;
    return codes;
  }
}

}  // namespace rirezur2::solver

namespace rirezur2::solver {

namespace {

StageCodes FromRows(const std::array<const char*, 6>& rows) {
  StageCodes codes{};
  for (int k = 0; k < kCellCount; ++k) codes[k] = rows[k / kBoardSize][k % kBoardSize] - '0';
  return codes;
}

}  // namespace

SetPlan ShippedPlan(std::int32_t mode) {
  if (mode == kNormalMode) return {mode, {20, 25, 25, 25, 25}};
  return {mode, {12, 12, 12, 12, 12}};
}

std::vector<StageCodes> LessonStages(std::int32_t mode) {
  if (mode == kNormalMode) {
    return {
        // A single jump: the shell-up piece jumps the belly-up one and turns it.
        FromRows({"000000", "000000", "032100", "000000", "000000", "000000"}),
        // A chain: one piece jumps twice in a row, which is still one move.
        FromRows({"000000", "032100", "000200", "000100", "000000", "000000"}),
        // A run of two pieces is jumped in one go, and both turn.
        FromRows({"000000", "000000", "322100", "000000", "000000", "000000"}),
        // The only jump that turns the belly-up piece also turns its shell-up neighbour, which
        // must then be turned back.
        FromRows({"000000", "001000", "323100", "003000", "000000", "000000"}),
    };
  }
  return {
      // A single jump along a diagonal of the hexagonal lattice.
      FromRows({"000000", "030000", "002000", "000100", "000000", "000000"}),
      // A run of two along a row of the lattice.
      FromRows({"000000", "000000", "000000", "322100", "000000", "000000"}),
      // One piece goes once round, jumping in each of the six directions.
      FromRows({"300000", "220000", "101210", "020020", "001210", "000000"}),
  };
}

namespace {

// How a candidate is solved: within the budget alone, and with every board up to the answer
// stored, so that the effort in its difficulty score counts them all and the set depends on the
// seed alone, not on the machine.
Options CandidateOptions(std::uint64_t positionBudget) {
  Options options;
  options.positionBudget = positionBudget;
  options.storeLastLayer = true;
  options.memoryLimit = std::numeric_limits<std::uint64_t>::max();
  return options;
}

// A candidate solved bands at the stars of `level`, whatever its moves.
bool InBand(const Result& result, int level) {
  return result.outcome == Outcome::Solved && StarLevel(DifficultyScore(result)) == level;
}

}  // namespace

// Star levels are made in turn. For each, candidates are drawn in batches from one random
// stream, solved (in parallel), and taken in the order drawn while they fit the level and differ
// from every stage taken so far under the symmetries; so the set depends on the seed alone, not
// on the number of threads. The top level draws three times its share from its band and keeps the
// hardest of them that fit the level, so that a set ends on stages that are hard for a good
// player.
std::vector<GeneratedStage> GenerateSet(const SetPlan& plan, const GeneratorOptions& options) {
  const std::int32_t mode = plan.mode;
  const Options solveOptions = CandidateOptions(options.positionBudget);
  std::set<std::string> taken;
  std::vector<GeneratedStage> set;
  int wanted = 0;
  for (int n : plan.stagesOfLevel) wanted += n;

  const std::vector<StageCodes> lessons = LessonStages(mode);
  const std::vector<Result> lessonResults =
      SolveStages(lessons, mode, solveOptions, options.threads);
  for (std::size_t i = 0; i < lessons.size(); ++i) {
    if (lessonResults[i].outcome != Outcome::Solved)
      throw std::runtime_error("a lesson stage cannot be solved");
    if (!taken.insert(CanonicalKey(lessons[i], mode)).second)
      throw std::runtime_error("two lessons are the same");
    GeneratedStage stage;
    stage.codes = lessons[i];
    stage.level = 1;
    stage.score = DifficultyScore(lessonResults[i]);
    stage.result = lessonResults[i];
    stage.lesson = true;
    set.push_back(stage);
  }

  Random random(options.seed * 2 + static_cast<std::uint64_t>(mode));
  constexpr int kBatch = 64;
  constexpr int kMostCandidates = 200000;
  int drawn = 0;
  for (int level = 1; level <= 5; ++level) {
    int share = plan.stagesOfLevel[level - 1];
    if (level == 1) share -= static_cast<int>(lessons.size());
    const bool top = level == 5;
    const int pooled = top ? 3 * share : share;
    std::vector<GeneratedStage> pool;
    while (static_cast<int>(pool.size()) < pooled) {
      if (drawn > kMostCandidates)
        throw std::runtime_error("the plan cannot be filled from this seed");
      std::vector<StageCodes> batch;
      for (int i = 0; i < kBatch; ++i) batch.push_back(RandomCandidate(random, mode, level));
      drawn += kBatch;
      const std::vector<Result> results = SolveStages(batch, mode, solveOptions, options.threads);
      for (std::size_t i = 0; i < batch.size() && static_cast<int>(pool.size()) < pooled; ++i) {
        const Result& r = results[i];
        if (!(top ? InBand(r, level) : FitsLevel(r, mode, level))) continue;
        if (!taken.insert(CanonicalKey(batch[i], mode)).second) continue;
        pool.push_back(GeneratedStage{batch[i], level, DifficultyScore(r), r, false});
      }
      if (options.progress)
        options.progress(static_cast<int>(set.size() + std::min<std::size_t>(pool.size(), share)),
                         wanted);
    }
    const auto easier = [](const GeneratedStage& a, const GeneratedStage& b) {
      return std::tie(a.score, a.codes) < std::tie(b.score, b.codes);
    };
    std::sort(pool.begin(), pool.end(), easier);
    pool.erase(
        std::remove_if(pool.begin(), pool.end(),
                       [&](const GeneratedStage& s) { return !FitsLevel(s.result, mode, level); }),
        pool.end());
    if (static_cast<int>(pool.size()) < share)
      throw std::runtime_error("the plan cannot be filled from this seed");
    pool.erase(pool.begin(),
               pool.end() - share);  // keeps the hardest `share`; all when pooled == share
    set.insert(set.end(), pool.begin(), pool.end());
  }
  return set;
}

}  // namespace rirezur2::solver

namespace rirezur2::solver {

namespace {

// The making of one stage, shared by its threads. Candidates are drawn in order under the lock,
// and a thread draws the next one only while no candidate before it has fitted; so the first that
// fits in the order drawn is the answer, whichever thread solved it. A search of a candidate after
// the first fit is stopped: it cannot be the answer.
class StageMaker {
 public:
  explicit StageMaker(const StageRequest& request)
      : request_(request),
        random_(request.seed),
        deadline_(std::chrono::steady_clock::now() + request.timeLimit) {
    for (const StageCodes& codes : request.set) setKeys_.insert(CanonicalKey(codes, request.mode));
  }

  MadeStage Run();

 private:
  struct Worker {
    std::atomic<bool> stop{false};        // stops the search under way
    std::atomic<bool> aboveLevel{false};  // set with `stop` when its score passed the band
    int candidate = -1;                   // the index of the candidate under way, if any
    std::thread thread;
  };
  static constexpr int kNoFit = std::numeric_limits<int>::max();

  void Work(Worker& worker);
  void Solve(Worker& worker);
  // The next candidate for `worker`, or false when no more may be drawn. With the lock held.
  bool Draw(Worker& worker, StageCodes& codes);
  void Record(Worker& worker, const Result& result, const StageCodes& codes);
  // Stops every search and every thread. With the lock held.
  void StopAll();
  void JoinAll();

  const StageRequest& request_;
  std::set<std::string> setKeys_;
  Random random_;
  const std::chrono::steady_clock::time_point deadline_;
  std::vector<std::unique_ptr<Worker>> workers_;

  std::mutex mutex_;  // guards everything below
  std::condition_variable idle_;
  int running_ = 0;  // the threads that have not ended
  int next_ = 0;     // the index of the next candidate to draw
  int firstFit_ = kNoFit;
  bool stopped_ = false;
  bool cancelled_ = false;
  std::exception_ptr fault_;
  MadeStage made_;
};

bool StageMaker::Draw(Worker& worker, StageCodes& codes) {
  if (request_.cancel != nullptr && request_.cancel->load()) {
    cancelled_ = true;
    StopAll();
  }
  if (std::chrono::steady_clock::now() >= deadline_) StopAll();
  while (!stopped_ && next_ < firstFit_) {
    const int index = next_++;
    codes = RandomCandidate(random_, request_.mode, request_.level);
    made_.drawn += 1;
    if (setKeys_.count(CanonicalKey(codes, request_.mode)) != 0) {
      made_.twins += 1;
      continue;
    }
    if (request_.tried != nullptr) request_.tried->fetch_add(1);
    // Under the lock, so that a stop of StopAll is never undone here.
    worker.stop = false;
    worker.aboveLevel = false;
    worker.candidate = index;
    return true;
  }
  return false;
}

void StageMaker::Record(Worker& worker, const Result& result, const StageCodes& codes) {
  const int index = worker.candidate;
  worker.candidate = -1;
  made_.peakBytes = std::max(made_.peakBytes, result.peakBytes);
  if (result.outcome == Outcome::Cancelled) {
    made_.aboveLevel += worker.aboveLevel ? 1 : 0;
    return;
  }
  (result.outcome == Outcome::BudgetExhausted ? made_.undecided : made_.decided) += 1;
  if (!FitsLevel(result, request_.mode, request_.level) || index > firstFit_) return;
  firstFit_ = index;
  made_.stage =
      GeneratedStage{codes, StoredLevel(request_.level), DifficultyScore(result), result, false};
  for (const auto& other : workers_) {
    if (other->candidate > firstFit_) other->stop = true;
  }
}

void StageMaker::Solve(Worker& worker) {
  Options options = CandidateOptions(request_.positionBudget);
  options.memoryLimit = request_.memoryLimit;
  options.cancel = &worker.stop;
  // Once a search has ruled out the plays of fewer moves than its layer, the answer takes at
  // least that many moves, each of at least one jump, and every board stored so far counts in the
  // effort: past the level's most moves, or with a score that must end above the level's band,
  // the candidate is dropped whatever its answer, and stopping it there changes nothing.
  const int most = MovesOfLevel(request_.mode, request_.level).most;
  const double above = request_.level < 5 ? ScoreAboveLevel(request_.level)
                                          : std::numeric_limits<double>::infinity();
  options.progress = [&worker, most, above](const SearchProgress& p) {
    const double least =
        3.5 * p.layer + std::log10(static_cast<double>(std::max<std::uint64_t>(p.boards, 1)));
    if (p.layer > most || least >= above + 1e-9) {
      worker.aboveLevel = true;
      worker.stop = true;
    }
  };
  for (;;) {
    StageCodes codes;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!Draw(worker, codes)) return;
    }
    const Result result = solver::Solve(StageFromCodes(codes, request_.mode), options);
    const std::lock_guard<std::mutex> lock(mutex_);
    Record(worker, result, codes);
  }
}

void StageMaker::Work(Worker& worker) {
  try {
    Solve(worker);
  } catch (...) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!fault_) fault_ = std::current_exception();
    StopAll();
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  running_ -= 1;
  idle_.notify_all();
}

void StageMaker::StopAll() {
  stopped_ = true;
  for (const auto& worker : workers_) worker->stop = true;
}

void StageMaker::JoinAll() {
  for (const auto& worker : workers_) {
    if (worker->thread.joinable()) worker->thread.join();
  }
}

MadeStage StageMaker::Run() {
  // Every worker is made before any thread starts, so that none is added while others read them.
  for (int t = 0; t < std::max(1, request_.threads); ++t)
    workers_.push_back(std::make_unique<Worker>());
  try {
    for (const auto& worker : workers_) {
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        running_ += 1;
      }
      try {
        worker->thread = std::thread([this, w = worker.get()] { Work(*w); });
      } catch (...) {
        const std::lock_guard<std::mutex> lock(mutex_);
        running_ -= 1;
        throw;
      }
    }
  } catch (...) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      StopAll();
    }
    JoinAll();
    throw;
  }
  {
    // The player's cancel and the time limit are watched here: the searches stop within a fifth
    // of a second of their flag.
    std::unique_lock<std::mutex> lock(mutex_);
    while (running_ > 0) {
      idle_.wait_for(lock, std::chrono::milliseconds(20));
      if (stopped_) continue;
      if (request_.cancel != nullptr && request_.cancel->load()) {
        cancelled_ = true;
        StopAll();
      } else if (std::chrono::steady_clock::now() >= deadline_) {
        StopAll();
      }
    }
  }
  JoinAll();
  if (fault_) std::rethrow_exception(fault_);
  // A cancel is a cancel even where the threads were quicker than the look at its flag.
  if (request_.cancel != nullptr && request_.cancel->load()) cancelled_ = true;
  MadeStage made = made_;
  made.outcome = cancelled_            ? MadeStage::Outcome::Cancelled
                 : firstFit_ != kNoFit ? MadeStage::Outcome::Made
                                       : MadeStage::Outcome::TimeUp;
  if (made.outcome != MadeStage::Outcome::Made) made.stage = {};
  return made;
}

}  // namespace

MadeStage GenerateStage(const StageRequest& request) {
  if (request.mode != kNormalMode && request.mode != kVariantMode)
    throw std::invalid_argument("no such mode");
  if (request.level < 1 || request.level > kMasterLevel)
    throw std::invalid_argument("no such star level");
  StageMaker maker(request);
  return maker.Run();
}

}  // namespace rirezur2::solver
