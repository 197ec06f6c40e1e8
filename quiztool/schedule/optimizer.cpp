// The reference optimizer's arithmetic, in its single precision: the model
// steps, the pretraining of the initial stabilities, the outlier filter,
// the recency weights, Adam with a cosine learning rate, the clipping after
// every step, and the evaluation's log loss and binned RMSE. Only the order
// in which each epoch takes the batches is drawn from a generator of our
// own (seeded_random.h), with the reference's seed.
#include "quiztool/schedule/optimizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "quiztool/schedule/fsrs7.h"
#include "quiztool/seeded_random.h"

namespace quiztool::fsrs {
namespace {

constexpr float kSMin = 0.001f, kSMax = 36500.0f, kDMin = 1.0f, kDMax = 10.0f;
constexpr float kInitSMax = 100.0f;
// Both limits must be distinct from 0 and 1 in single precision. 1 - 1e-7 becomes about
// 0.99999988, still below 1, while a finer margin such as 1e-8 would round to exactly 1 and make
// log(1 - r) infinite in Bce.
constexpr float kMinProb = 1e-7f, kMaxProb = 1.0f - 1e-7f;
constexpr int kEpochs = 5, kBatchSize = 512, kMaxSeqLen = 256;
constexpr double kLearningRate = 4e-2, kGamma = 1.0;
constexpr std::uint64_t kSeed = 2023;
// The yardstick of the training penalty: a weight's distance from its start is divided by its
// entry here and squared. Moving w[20] by 0.27 therefore costs as much as moving w[16] by 1.03.
constexpr float kParamsStddev[21] = {6.43f, 9.66f, 17.58f, 27.85f, 0.57f, 0.28f, 0.6f,
                                     0.12f, 0.39f, 0.18f,  0.33f,  0.3f,  0.09f, 0.16f,
                                     0.57f, 0.25f, 1.03f,  0.31f,  0.32f, 0.14f, 0.27f};

using W = std::array<float, 21>;

W ToFloat(const Weights& w) {
  W out{};
  for (int i = 0; i < 21; ++i) out[i] = static_cast<float>(w[i]);
  return out;
}

W DefaultFloat() { return ToFloat(DefaultWeights()); }

// The reference's clipping: one relearning step, short-term off.
void Clip(W& w) {
  // The lower bounds also protect later divisions: Runtime divides by the negated w[20] and
  // StepBackward by w[11], so neither may reach 0.
  static const std::array<std::pair<float, float>, 21> clamps = {{
      {kSMin, kInitSMax}, {kSMin, kInitSMax}, {kSMin, kInitSMax}, {kSMin, kInitSMax},
      {kDMin, kDMax}, {0.001f, 4.0f}, {0.001f, 4.0f}, {0.001f, 0.75f}, {0.0f, 4.5f},
      {0.0f, 0.8f}, {0.001f, 3.5f}, {0.001f, 5.0f}, {0.001f, 0.25f}, {0.001f, 0.9f},
      {0.0f, 4.0f}, {0.0f, 1.0f}, {1.0f, 6.0f}, {0.0f, 2.0f}, {0.0f, 2.0f}, {0.0f, 0.8f},
      {0.1f, 0.8f},
  }};
  for (int i = 0; i < 21; ++i) w[i] = std::clamp(w[i], clamps[i].first, clamps[i].second);
}

// --------------------------------------------------------------- items --
struct Review {
  // Whole days since the card's previous review, 0 for its first review and for a further one on
  // the same day.
  std::uint32_t deltaT;
  std::uint8_t rating;  // 1 or 3
};

// One prediction: the reviews of a card from its first to the one
// predicted, a day or more after the one before it.
struct Item {
  std::uint32_t offset;  // the card's first review in Items::reviews
  std::uint32_t length;  // reviews, the predicted one last
  // Stays 1 until RecencyWeights sets it from the item's place in its list.
  float weight = 1;
};

struct Items {
  std::vector<Review> reviews;  // card after card, each in order
  std::vector<std::uint32_t> cardStarts;  // where each card's reviews begin, and the end
  std::vector<long long> seconds;         // each review's UTC time, beside `reviews`
  std::vector<Item> items;      // in the order the predicted reviews were made
  const Review& Current(const Item& item) const { return reviews[item.offset + item.length - 1]; }
  const Review& First(const Item& item) const { return reviews[item.offset]; }
  // Counts the reviews made on a later day than the one before, the predicted one included. Gaps
  // of 0, 0, 3 give 1, and 0, 2, 0, 5 give 2. An item with a count of 1 thus predicts the card's
  // first review after its first day.
  std::uint32_t LongTermCount(const Item& item) const {
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < item.length; ++i) n += reviews[item.offset + i].deltaT > 0;
    return n;
  }
  std::uint32_t FirstLongTermDelta(const Item& item) const {
    for (std::uint32_t i = 0; i < item.length; ++i)
      if (reviews[item.offset + i].deltaT > 0) return reviews[item.offset + i].deltaT;
    return 0;
  }
};

// The cards are numbered in the order of their first tries, so that the
// fit depends on the tries alone, not on how the caller numbered them.
Items ItemsOf(const ReviewLog& log) {
  Items out;
  const auto& tries = log.tries();
  std::uint32_t ids = 0;
  // One past the highest card number, so that the table below can be indexed by the caller's own
  // numbers even where they have gaps.
  for (const auto& t : tries) ids = std::max(ids, t.card + 1);
  constexpr std::uint32_t kNone = ~0u;
  std::vector<std::uint32_t> number(ids, kNone);
  std::vector<std::uint32_t> count;
  for (const auto& t : tries) {
    if (number[t.card] == kNone) {
      number[t.card] = static_cast<std::uint32_t>(count.size());
      count.push_back(0);
    }
    ++count[number[t.card]];
  }
  const auto cards = static_cast<std::uint32_t>(count.size());
  std::vector<std::uint32_t> start(cards), filled(cards);
  std::vector<long> lastDay(cards);
  std::uint32_t at = 0;
  // Running sums turn the counts into places in the flat array: cards with 3 and 2 reviews start
  // at 0 and 3, and the closing entry is 5. That last entry lets a loop read any card's end as the
  // next card's start.
  for (std::uint32_t c = 0; c < cards; ++c) {
    start[c] = at;
    out.cardStarts.push_back(at);
    at += count[c];
  }
  out.cardStarts.push_back(at);
  out.reviews.resize(tries.size());
  out.seconds.resize(tries.size());
  // The second pass puts each try in its card's stretch, with filled[c] as the next free place
  // there. The tries are taken in the log's order, which becomes the order of the reviews within a
  // card and of the items overall.
  for (const auto& t : tries) {
    const std::uint32_t c = number[t.card];
    const std::uint32_t n = filled[c]++;
    // A try dated before the card's latest day counts as on that day, and lastDay never moves
    // back. Days 10, 8, 12 give gaps of 0, 0 and 2, not 4.
    const long delta = n == 0 ? 0 : std::max(0L, t.day - lastDay[c]);
    lastDay[c] = n == 0 ? t.day : std::max(t.day, lastDay[c]);
    out.reviews[start[c] + n] = {static_cast<std::uint32_t>(delta),
                                 static_cast<std::uint8_t>(t.right ? 3 : 1)};
    out.seconds[start[c] + n] = t.utcSecond;
    // Only a review on a later day becomes a prediction. Its length n + 1 counts the predicted
    // review itself, so an item has at least two reviews, and in the example of days 10, 8, 12 the
    // card yields one item of length 3.
    if (n > 0 && delta > 0) out.items.push_back({start[c], n + 1, 1});
  }
  return out;
}

// Weights rise with the cube of the place in the list, from 0.25 for the first to 1 for the last;
// of three items the middle one gets 0.25 + 0.75 * 0.125 = 0.34375. The list's order therefore
// matters. A single item gets 0.25, the length being held to at least 1 to avoid dividing by 0.
void RecencyWeights(std::vector<Item>& items) {
  const float length = std::max(static_cast<float>(items.size()) - 1.0f, 1.0f);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const float x = static_cast<float>(i) / length;
    items[i].weight = 0.25f + 0.75f * (x * x * x);
  }
}

// ------------------------------------------------------------- the model --
struct Runtime {
  W w;
  float decay, factor, expW8, floorDivisor, easyD;
  double dFactorDDecay, expW8d, easyDd, exp3W5d;
  // Works out once what each step would otherwise recompute. The values are tied to the weights
  // given, so a new Runtime is needed after every change to them, as Train makes one for each
  // batch.
  explicit Runtime(const W& weights) : w(weights) {
    decay = -w[20];
    // Chosen so that Curve(s, s) is 0.9: (factor + 1)^decay = 0.9. With a decay of -0.5 that is
    // 0.9^-2 - 1, about 0.2346.
    factor = std::exp(std::log(0.9f) / decay) - 1.0f;
    const double c = std::log(0.9), d = decay;
    // The derivative of factor by decay. CurveBackward needs it because w[20] acts on the curve
    // twice, as its exponent and through factor.
    dFactorDDecay = std::exp(c / d) * (-c / (d * d));
    expW8 = std::exp(w[8]);
    expW8d = std::exp(static_cast<double>(w[8]));
    floorDivisor = std::exp(w[17] * w[18]);
    easyD = InitD(4);
    easyDd = easyD;
    exp3W5d = std::exp(3.0 * static_cast<double>(w[5]));
  }
  float InitD(int rating) const { return w[4] - std::exp(w[5] * static_cast<float>(rating - 1)) + 1.0f; }
  float Curve(float t, float s) const { return std::pow(t / s * factor + 1.0f, decay); }
};

struct State {
  float s = 0, d = 0;
};

struct StepCache {
  // What Step saw and chose, kept for StepBackward. stateS and stateD are the values before
  // clamping and lastS and lastD those after it: the formulas use the clamped ones, while the
  // unclamped ones decide whether a gradient passes the clamp.
  float stateS, stateD, lastS, lastD, deltaT, rating, r;
  float failureRaw, failureFloor, shortRaw, shortValue, preClampS, meanPreClampD;
  bool failureUsedFloor, shortRawActive, useShort, useFailure, init;
  int initRating;
};

inline float ClampF(float x, float lo, float hi) { return std::min(std::max(x, lo), hi); }
// The slope of ClampF: 1 inside the range and 0 outside. The edges count as inside, so a value
// resting exactly on a bound can still be drawn back by its gradient.
inline double ClampGrad(float x, float lo, float hi) { return x >= lo && x <= hi ? 1.0 : 0.0; }

// Moves a card's state over one review, and with `c` given records what the way back needs. The
// recall r is worked out from the stability before the review, since both the prediction's loss
// and the new stability depend on it.
State Step(const Runtime& p, State state, float deltaT, float rating, bool first, StepCache* c) {
  const W& w = p.w;
  const float lastS = ClampF(state.s, kSMin, kSMax), lastD = ClampF(state.d, kDMin, kDMax);
  // A first review ignores the state and the gap passed in: the stability is the weight that
  // belongs to the rating, w[0] for 1 and w[2] for 3.
  if (first) {
    const int g = static_cast<int>(ClampF(rating, 1, 4));
    const float newS = w[static_cast<std::size_t>(g - 1)], rawD = p.InitD(g);
    if (c) *c = {state.s, state.d, lastS, lastD, deltaT, rating, 0, 0, 0, 0, 0, newS, rawD,
                 false, false, false, false, true, g};
    return {ClampF(newS, kSMin, kSMax), ClampF(rawD, kDMin, kDMax)};
  }
  const float r = p.Curve(std::max(deltaT, 0.0f), lastS);
  // The same-day case is tested first below, so a wrong answer on the same day takes the short
  // formula, not the failure one.
  const bool useShort = deltaT == 0.0f, useFailure = rating == 1.0f;
  float failureRaw = 0, failureFloor = 0, shortRaw = 0, shortValue = 0, newS;
  bool usedFloor = false, shortActive = false;
  if (useShort) {
    // With w[17], w[18] and w[19] all 0, as FitParameters sets them for training, this is exp(0) *
    // s^0 = 1 and a same-day review leaves the stability unchanged. For ratings from 2 up the
    // factor is also kept at 1 or more, so such a review cannot lower it.
    shortRaw = std::exp(w[17] * (rating - 3.0f + w[18])) * std::pow(lastS, -w[19]);
    shortActive = !(rating >= 2.0f && shortRaw < 1.0f);
    shortValue = rating >= 2.0f ? std::max(shortRaw, 1.0f) : shortRaw;
    newS = lastS * shortValue;
  } else if (useFailure) {
    failureRaw = w[11] * std::pow(lastD, -w[12]) * (std::pow(lastS + 1.0f, w[13]) - 1.0f) *
                 std::exp((1.0f - r) * w[14]);
    // The smaller of this and failureRaw is taken, so despite its name it acts as an upper limit.
    // With w[17] * w[18] = 0 the divisor is 1, and the limit is the stability before the lapse.
    failureFloor = lastS / p.floorDivisor;
    usedFloor = failureFloor < failureRaw;
    newS = usedFloor ? failureFloor : failureRaw;
  } else {
    const float hard = rating == 2.0f ? w[15] : 1.0f, easy = rating == 4.0f ? w[16] : 1.0f;
    // The growth vanishes at r = 1 and rises as recall falls, so a review that comes late but
    // succeeds gains more than an early one.
    const float inc = p.expW8 * (11.0f - lastD) * std::pow(lastS, -w[9]) *
                      (std::exp((1.0f - r) * w[10]) - 1.0f) * hard * easy;
    newS = lastS * (inc + 1.0f);
  }
  // Rating 3 gives no change here, and only the pull toward easyD moves the difficulty. Rating 1
  // gives 2 * w[6], scaled by (10 - lastD) / 9: in full at difficulty 1, a third of it at 7 and
  // nothing at 10.
  const float deltaD = -w[6] * (rating - 3.0f);
  const float nextD = lastD + (10.0f - lastD) * deltaD / 9.0f;
  const float meanD = w[7] * (p.easyD - nextD) + nextD;
  // The values are matched to StepCache's fields by position alone. A field added to or moved in
  // that struct needs the same change here and in the first-review case above.
  if (c) *c = {state.s, state.d, lastS, lastD, deltaT, rating, r, failureRaw, failureFloor,
               shortRaw, shortValue, newS, meanD, usedFloor, shortActive, useShort, useFailure,
               false, 0};
  return {ClampF(newS, kSMin, kSMax), ClampF(meanD, kDMin, kDMax)};
}

// d(loss)/d(s) through the forgetting curve at (t, s) giving r; adds to w20.
double CurveBackward(const Runtime& p, float t, float s, float rf, double gR, double* gw) {
  if (gR == 0.0) return 0.0;
  const double r = rf, base = static_cast<double>(t / s * p.factor + 1.0f), decay = p.decay;
  const double td = t, sd = s, factor = p.factor;
  // The slope of r = base^decay by s, where base = 1 + t / s * factor. It is negative times
  // negative: a longer stability raises the recall.
  const double gS = gR * r * decay / base * (-td * factor / (sd * sd));
  const double dR = r * (std::log(base) + decay / base * (td / sd * p.dFactorDDecay));
  // The sign turns because dR is the slope by decay, and decay is -w[20].
  gw[20] += -gR * dR;
  return gS;
}

// Back through one step: the gradients of the state before it.
std::pair<double, double> StepBackward(const Runtime& p, const StepCache& c, double gOutS,
                                       double gOutD, double gRExtra, double* gw) {
  const W& w = p.w;
  // gOutS and gOutD are the loss's slopes by the state after this step. Where the clamp cut the
  // new stability off, nothing passes back through it.
  const double gPreS = gOutS * ClampGrad(c.preClampS, kSMin, kSMax), gPreD = gOutD;
  if (c.init) {
    gw[c.initRating - 1] += gPreS;
    const double gRawD = gPreD * ClampGrad(p.InitD(c.initRating), kDMin, kDMax);
    // Follows InitD, w[4] - exp(w[5] * (rating - 1)) + 1. For rating 1 the offset is 0, so w[5]
    // gets no gradient from such a start.
    if (gRawD != 0.0) {
      const double offset = c.initRating - 1;
      gw[4] += gRawD;
      gw[5] += gRawD * -offset * std::exp(offset * static_cast<double>(w[5]));
    }
    // A first review does not depend on any earlier state, so the chain ends here.
    return {0.0, 0.0};
  }
  // r feeds two things, the loss of the prediction made at this review (gRExtra) and the new
  // stability. Both slopes are gathered in gR, so that one call of CurveBackward at the end
  // carries them on to the stability and w[20].
  double gS = 0, gD = 0, gR = gRExtra;
  const double s = c.lastS, d = c.lastD, r = c.r;
  if (c.useShort) {
    if (gPreS != 0.0) {
      gS += gPreS * static_cast<double>(c.shortValue);
      // Where the short factor was held at 1, the weights behind it had no effect and get no
      // gradient, and only the plain product with the stability counts.
      if (c.shortRawActive) {
        const double gRaw = gPreS * s, raw = c.shortRaw;
        const double q = static_cast<double>(c.rating - 3.0f + w[18]);
        gw[17] += gRaw * raw * q;
        gw[18] += gRaw * raw * static_cast<double>(w[17]);
        gw[19] += gRaw * raw * -std::log(s);
        gS += gRaw * raw * (-static_cast<double>(w[19]) / s);
      }
    }
  } else if (c.useFailure) {
    if (gPreS != 0.0) {
      const double g = gPreS;
      // Only the branch that supplied the smaller value gets a gradient. The limit is s *
      // exp(-w[17] * w[18]), so each of the two weights has the other, negated, as its factor.
      if (c.failureUsedFloor) {
        const double floor = c.failureFloor;
        gw[17] += g * floor * -static_cast<double>(w[18]);
        gw[18] += g * floor * -static_cast<double>(w[17]);
        gS += g * floor / s;
      } else {
        const double raw = c.failureRaw, base = s + 1.0;
        const double pw = std::pow(base, static_cast<double>(w[13]));
        const double dPow = std::pow(d, -static_cast<double>(w[12]));
        const double er = std::exp((1.0 - r) * static_cast<double>(w[14]));
        gw[11] += g * raw / static_cast<double>(w[11]);
        gw[12] += g * raw * -std::log(d);
        // w[13] sits inside (s + 1)^w[13] - 1, so its slope needs the power itself, pw, and cannot
        // be had by multiplying `raw` as for w[12] and w[14]. The slope by s below is built up
        // from pw for the same reason.
        gw[13] += g * static_cast<double>(w[11]) * dPow * er * pw * std::log(base);
        gw[14] += g * raw * (1.0 - r);
        gS += g * static_cast<double>(w[11]) * dPow * er * static_cast<double>(w[13]) * pw / base;
        gD += g * raw * (-static_cast<double>(w[12]) / d);
        gR += g * raw * -static_cast<double>(w[14]);
      }
    }
  } else if (gPreS != 0.0) {
    const double g = gPreS;
    const double a = p.expW8d, b = 11.0 - d, cs = std::pow(s, -static_cast<double>(w[9]));
    const double e = std::exp((1.0 - r) * static_cast<double>(w[10])) - 1.0, expE = e + 1.0;
    const double hp = c.rating == 2.0f ? static_cast<double>(w[15]) : 1.0;
    const double eb = c.rating == 4.0f ? static_cast<double>(w[16]) : 1.0;
    const double inc = a * b * cs * e * hp * eb, gInc = g * s;
    // The new stability is s * (1 + inc), and inc depends on s as well through s^-w[9]. The first
    // term is the slope with inc held still, the second the part that comes through inc.
    gS += g * (inc + 1.0) + gInc * inc * (-static_cast<double>(w[9]) / s);
    gD += -(gInc * a * cs * e * hp * eb);
    // The slope of exp(...) - 1 is the exponential without the -1, hence expE here and for w[10],
    // where the growth itself uses e.
    gR += gInc * a * b * cs * hp * eb * (-static_cast<double>(w[10]) * expE);
    gw[8] += gInc * inc;
    gw[9] += gInc * inc * -std::log(s);
    gw[10] += gInc * a * b * cs * hp * eb * ((1.0 - r) * expE);
    if (c.rating == 2.0f) gw[15] += gInc * a * b * cs * e * eb;
    if (c.rating == 4.0f) gw[16] += gInc * a * b * cs * e * hp;
  }
  // The difficulty's update.
  if (gPreD != 0.0) {
    // The new difficulty is w[7] * easyD + (1 - w[7]) * nextD. The first part leads to w[4] and
    // w[5], from which easyD is made, and the second to w[6] and the difficulty before. A value
    // cut off by the clamp passes nothing back.
    const double gMean = gPreD * ClampGrad(c.meanPreClampD, kDMin, kDMax);
    if (gMean != 0.0) {
      const double rm3 = static_cast<double>(c.rating - 3.0f), lastD = c.lastD;
      const double deltaD = -static_cast<double>(w[6]) * rm3;
      const double nextD = lastD + (10.0 - lastD) * deltaD / 9.0;
      const double w7 = w[7];
      gw[7] += gMean * (p.easyDd - nextD);
      gw[4] += gMean * w7;
      gw[5] += gMean * w7 * -3.0 * p.exp3W5d;
      const double gNext = gMean * (1.0 - w7);
      gw[6] += gNext * (10.0 - lastD) * (-rm3) / 9.0;
      gD += gNext * (1.0 - deltaD / 9.0);
    }
  }
  // Must come after all the branches, because gR is complete only now.
  gS += CurveBackward(p, std::max(c.deltaT, 0.0f), c.lastS, c.r, gR, gw);
  return {gS * ClampGrad(c.stateS, kSMin, kSMax), gD * ClampGrad(c.stateD, kDMin, kDMax)};
}


// The weighted log loss of one prediction and d(loss)/d(r), the
// probability kept off 0 and 1.
std::pair<double, double> Bce(float rRaw, float label, float weight) {
  if (weight == 0.0f) return {0.0, 0.0};
  const float r = ClampF(rRaw, kMinProb, kMaxProb);
  const float loss = -((label * std::log(r)) + ((1.0f - label) * std::log(1.0f - r))) * weight;
  // The slope by r of the loss above: for a right answer at r = 0.8 and weight 1 it is -1 / 0.8 =
  // -1.25. It is replaced by 0 when the raw probability is at or past a limit, where the clamped
  // value no longer moves with it.
  const float grad = -weight * (label / r - (1.0f - label) / (1.0f - r));
  return {static_cast<double>(loss),
          rRaw > kMinProb && rRaw < kMaxProb ? static_cast<double>(grad) : 0.0};
}

// A prediction of a batch column: the review at `position` of the card.
struct Target {
  std::uint32_t position;
  float weight, label;
};

// One card's reviews from its first, with the predictions made of them.
struct Column {
  std::uint32_t offset, length;       // in Items::reviews
  std::uint32_t firstTarget, targets;  // in Batch::targets, by position
};

struct Batch {
  std::vector<Column> columns;
  std::vector<Target> targets;
  // The number of entries in `targets`. It limits the batch's size and sets the batch's share of
  // the penalty.
  std::size_t predictions = 0;
};

// The loss of a column's predictions, each from the state before its
// review; with `gw`, their gradient added there, through the card's steps
// once (the reference's card recurrence).
double ColumnLoss(const Runtime& p, const Items& items, const Column& column,
                  const Target* targets, double* gw, std::vector<StepCache>& caches,
                  std::vector<double>& gRs) {
  // The buffers are the caller's and are reused from column to column. The caches only grow, as
  // each entry is written before it is read, but gRs must be cleared: a review without a
  // prediction has to hand a gradient of 0 to StepBackward.
  if (gw) {
    if (caches.size() < column.length) caches.resize(column.length);
    gRs.assign(column.length, 0.0);
  }
  State state;
  double loss = 0;
  std::uint32_t next = 0;  // the next target
  // Moves only forward through the targets, so it must be asked for rising positions and needs the
  // targets sorted by position, as CardBatches leaves them.
  const auto targetAt = [&](std::uint32_t t) -> const Target* {
    while (next < column.targets && targets[next].position < t) ++next;
    return next < column.targets && targets[next].position == t ? &targets[next] : nullptr;
  };
  for (std::uint32_t t = 0; t < column.length; ++t) {
    const Review& review = items.reviews[column.offset + t];
    const float deltaT = static_cast<float>(review.deltaT);
    // The last review is predicted but not stepped through, since nothing reads the state after
    // it. Its recall is therefore computed here and not taken from a StepCache.
    if (t + 1 == column.length) {
      double finalGS = 0;
      if (const Target* target = t != 0 ? targetAt(t) : nullptr) {
        const float s = ClampF(state.s, kSMin, kSMax);
        const float r = p.Curve(std::max(deltaT, 0.0f), s);
        const auto [l, gR] = Bce(r, target->label, target->weight);
        loss += l;
        if (gw) finalGS = CurveBackward(p, std::max(deltaT, 0.0f), s, r, gR, gw) *
                          ClampGrad(state.s, kSMin, kSMax);
      }
      if (gw) {
        double gS = finalGS, gD = 0;
        // Walks from the step before the last back to the first, handing each step the slopes by
        // the state it produced. The test before the decrement keeps the unsigned counter from
        // wrapping, and a column of one review does no step.
        for (std::uint32_t i = t; i-- > 0;) {
          const auto [ps, pd] = StepBackward(p, caches[i], gS, gD, gRs[i], gw);
          gS = ps;
          gD = pd;
        }
      }
      return loss;
    }
    // Filled even when no gradient is wanted, because the loss below reads the recall from it.
    StepCache cache;
    const State after = Step(p, state, deltaT, review.rating, t == 0, &cache);
    if (const Target* target = t != 0 ? targetAt(t) : nullptr) {
      const auto [l, gR] = Bce(cache.r, target->label, target->weight);
      loss += l;
      if (gw) gRs[t] = gR;
    }
    if (gw) caches[t] = cache;
    state = after;
  }
  return loss;
}

// Workers that share a job of numbered slices: each slice is done once, by
// whichever thread takes it, and Run returns when all are done. The slices
// are fixed by the job, never by the threads, so results summed in slice
// order do not depend on how many threads there are.
class SlicePool {
 public:
  explicit SlicePool(int threads) {
    // Starts one thread fewer than asked, because the thread that calls Run takes slices too. With
    // one thread there are no workers and Run is a plain loop. The threads start in the body, when
    // the mutex and the counters they use, declared after workers_, already exist.
    for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { Work(); });
  }
  ~SlicePool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& worker : workers_) worker.join();
  }
  // The job is held by address only, which is enough because Run does not return before the last
  // slice is done. One job's state is shared by the whole pool, so Run must not be called again,
  // from a slice or from another thread, while it is at work.
  void Run(int slices, const std::function<void(int)>& job) {
    if (workers_.empty()) {
      for (int i = 0; i < slices; ++i) job(i);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &job;
      slices_ = slices;
      next_ = 0;
      done_ = 0;
      // Tells a worker that a new job has come. Without it, a worker could not tell a stray
      // wake-up, or the job it has already helped with, from fresh work.
      ++generation_;
    }
    wake_.notify_all();
    Take();
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [this] { return done_ == slices_; });
    // A worker that wakes late finds no job here and goes back to waiting, instead of following an
    // address that is no longer valid.
    job_ = nullptr;
  }

 private:
  void Take() {
    for (;;) {
      int slice;
      const std::function<void(int)>* job;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Slice numbers are handed out under the lock, which is why no slice is done twice, while
        // the job itself runs outside it.
        if (!job_ || next_ >= slices_) return;
        slice = next_++;
        job = job_;
      }
      (*job)(slice);
      // Held to the end of the loop body and released before the next turn locks again. Whoever
      // finishes the last slice, a worker or Run's own thread, gives the signal.
      std::lock_guard<std::mutex> lock(mutex_);
      if (++done_ == slices_) finished_.notify_all();
    }
  }
  void Work() {
    long seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
      }
      Take();
    }
  }
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  // This and the members below are read and written by several threads, and only with mutex_ held.
  const std::function<void(int)>* job_ = nullptr;
  int slices_ = 0, next_ = 0, done_ = 0;
  long generation_ = 0;
  bool stop_ = false;
};

// Fixed whatever the number of threads. Floating-point sums depend on how they are grouped, so
// another value could change the last digits of the losses and of the fitted weights.
constexpr int kSlices = 8;

// The loss (and gradient) of a batch: its columns in kSlices fixed slices,
// their sums added in slice order.
double BatchLoss(const Runtime& p, const Items& items, const Batch& batch, double* grad,
                 SlicePool& pool) {
  const std::size_t n = batch.columns.size();
  std::array<std::array<double, 21>, kSlices> grads{};
  std::array<double, kSlices> losses{};
  pool.Run(kSlices, [&](int k) {
    thread_local std::vector<StepCache> caches;
    thread_local std::vector<double> gRs;
    // Cuts the columns into nearly equal stretches without gaps or overlaps: 10 columns are cut at
    // 0, 1, 2, 3, 5, 6, 7, 8 and 10. With fewer than 8 columns some stretches are empty.
    const std::size_t from = n * static_cast<std::size_t>(k) / kSlices;
    const std::size_t to = n * static_cast<std::size_t>(k + 1) / kSlices;
    double loss = 0;
    for (std::size_t i = from; i < to; ++i) {
      const Column& column = batch.columns[i];
      // Each slice writes to its own row of gradients and its own loss, so the threads need no
      // lock between them.
      loss += ColumnLoss(p, items, column, batch.targets.data() + column.firstTarget,
                         grad ? grads[static_cast<std::size_t>(k)].data() : nullptr, caches, gRs);
    }
    losses[static_cast<std::size_t>(k)] = loss;
  });
  double loss = 0;
  for (std::size_t k = 0; k < kSlices; ++k) {
    loss += losses[k];
    // Adds to what `grad` already holds, so the caller has to pass it zeroed.
    if (grad)
      for (std::size_t i = 0; i < 21; ++i) grad[i] += grads[k][i];
  }
  return loss;
}

// The reference's batches by card: a card's predictions together in one
// column, the cards in the order of their longest prediction (then of the
// cards), as many to a batch as keep it within kBatchSize predictions.
std::vector<Batch> CardBatches(const Items& items, const std::vector<Item>& train) {
  std::map<std::uint32_t, std::vector<const Item*>> byCard;  // by the card's first review
  for (const Item& item : train) byCard[item.offset].push_back(&item);
  std::vector<std::vector<const Item*>> cards;
  for (auto& [offset, list] : byCard) {
    // Sorts a card's predictions by position, the order ColumnLoss needs, and puts the longest
    // last, where the sort of the cards and the column's length look for it.
    std::stable_sort(list.begin(), list.end(),
                     [](const Item* a, const Item* b) { return a->length < b->length; });
    cards.push_back(std::move(list));
  }
  std::stable_sort(cards.begin(), cards.end(), [](const auto& a, const auto& b) {
    return a.back()->length < b.back()->length;
  });
  std::vector<Batch> batches;
  Batch current;
  for (const auto& card : cards) {
    // A card is never divided between batches. Cards with 250, 200 and 100 predictions make one
    // batch of 450 and start a second with the third, as 550 would pass 512.
    if (!current.columns.empty() && current.predictions + card.size() > kBatchSize) {
      batches.push_back(std::move(current));
      current = Batch();
    }
    // The column ends at the longest prediction, so later reviews of the card are not replayed.
    // Its first target is the present size of the list and must be read before the card's targets
    // are added.
    Column column{card.front()->offset, card.back()->length,
                  static_cast<std::uint32_t>(current.targets.size()),
                  static_cast<std::uint32_t>(card.size())};
    for (const Item* item : card)
      current.targets.push_back({item->length - 1, item->weight,
                                 items.Current(*item).rating > 1 ? 1.0f : 0.0f});
    current.columns.push_back(column);
    current.predictions += card.size();
  }
  if (!current.columns.empty()) batches.push_back(std::move(current));
  return batches;
}

// ---------------------------------------------------- outliers, pretrain --
struct Prepared {
  std::vector<Item> initialization;  // items with one long-term review, kept
  std::vector<Item> train;
  std::vector<Item> rest;            // the kept items with more than one
};

Prepared PrepareTrainingData(const Items& items) {
  // (first rating) -> (delta t) -> items, for items with one long-term review.
  std::map<std::uint32_t, std::map<std::uint32_t, std::vector<std::size_t>>> groups;
  for (std::size_t i = 0; i < items.items.size(); ++i) {
    const Item& item = items.items[i];
    if (items.LongTermCount(item) != 1) continue;
    groups[items.First(item).rating][items.Current(item).deltaT].push_back(i);
  }
  // Pairs of first rating and first interval that are too rare. They are found from the items with
  // one long-term review but applied to all items further down.
  std::set<std::pair<std::uint32_t, std::uint32_t>> removed;
  Prepared out;
  for (auto& [rating, byDelta] : groups) {
    std::vector<std::pair<std::uint32_t, std::vector<std::size_t>*>> sub;
    std::size_t total = 0;
    for (auto& [delta, list] : byDelta) {
      sub.emplace_back(delta, &list);
      total += list.size();
    }
    // Smallest groups first, the longer interval first among equals.
    std::sort(sub.begin(), sub.end(), [](const auto& a, const auto& b) {
      if (a.second->size() != b.second->size()) return a.second->size() < b.second->size();
      return a.first < b.first;
    });
    std::size_t hasBeenRemoved = 0;
    for (const auto& [delta, list] : sub) {
      // Whole groups are dropped, smallest first, while the number dropped stays below 20 or a
      // twentieth of the rating's items, whichever is more. With 1000 items the limit is 50:
      // groups of 10 and 15 go, and a following 30 would make 55, so it and the larger groups
      // after it are tested for size and interval instead.
      if (hasBeenRemoved + list->size() >= std::max<std::size_t>(20, total / 20)) {
        // Reaching the limit is not enough. After 17 items are dropped, a group of 5 makes 22 and
        // passes the limit of 20, yet is removed for having fewer than 6.
        if (list->size() >= 6 && delta <= (rating != 4 ? 100u : 365u)) {
          for (std::size_t i : *list) out.initialization.push_back(items.items[i]);
        } else {
          removed.insert({rating, delta});
        }
      } else {
        hasBeenRemoved += list->size();
        removed.insert({rating, delta});
      }
    }
  }
  for (const Item& item : items.items)
    if (!removed.count({items.First(item).rating, items.FirstLongTermDelta(item)})) {
      // Judged by how the card began: once its first rating and first long interval are a removed
      // pair, the card's later predictions go too. Those kept with one long-term review are the
      // same items as in `initialization`, so `train` is that list and `rest` together.
      out.train.push_back(item);
      if (items.LongTermCount(item) != 1) out.rest.push_back(item);
    }
  return out;
}

// The pretraining's forgetting curve, in double with the default decay.
double InitLoss(const std::vector<std::array<double, 3>>& data, double s, double defaultS0) {
  // Goes through single precision first, so that the decay has the value the training would see.
  const double decay = -static_cast<double>(static_cast<float>(DefaultWeights()[20]));
  const double factor = std::pow(0.9, 1.0 / decay) - 1.0;
  double logloss = 0;
  // Each row holds an interval in days, the smoothed recall there and the number of reviews behind
  // it. Intervals are at least 1, which keeps y below 1 and its logarithms finite.
  for (const auto& [t, recall, count] : data) {
    const double y = std::pow(t / s * factor + 1.0, decay);
    logloss += -(recall * std::log(y) + (1.0 - recall) * std::log(1.0 - y)) * count;
  }
  // A mild pull toward the default: being 16 days away costs 1, the same as 1 of log loss. With
  // few reviews it decides, with many it hardly counts.
  return logloss + std::fabs(s - defaultS0) / 16.0;
}

// The initial stabilities from the first ratings' first intervals; false
// when there are none to learn from.
bool InitialStabilities(const Items& items, const std::vector<Item>& initialization,
                        float averageRecall, std::array<float, 4>& out,
                        std::map<std::uint32_t, std::uint32_t>& ratingCount) {
  std::map<std::uint32_t, std::map<std::uint32_t, std::pair<double, double>>> groups;
  for (const Item& item : initialization) {
    if (items.LongTermCount(item) != 1) continue;
    auto& g = groups[items.First(item).rating][items.FirstLongTermDelta(item)];
    g.first += items.Current(item).rating > 1 ? 1 : 0;
    g.second += 1;
  }
  std::map<std::uint32_t, float> stability;
  const W defaults = DefaultFloat();
  for (const auto& [rating, byDelta] : groups) {
    std::vector<std::array<double, 3>> data;
    double count = 0;
    for (const auto& [delta, g] : byDelta) {
      // The smoothing below adds one imagined review at the average recall. Ten right out of ten
      // with an average of 0.9 become 10.9 / 11, about 0.991, so that a small group does not claim
      // certainty.
      const double recall = g.first / g.second;
      data.push_back({static_cast<double>(delta),
                      (recall * g.second + static_cast<double>(averageRecall)) / (g.second + 1.0),
                      g.second});
      count += g.second;
    }
    ratingCount[rating] = static_cast<std::uint32_t>(count);
    const double defaultS0 = defaults[rating - 1];
    double low = kSMin, high = kInitSMax, best = defaultS0;
    // Narrows the range by a third each turn, keeping the side with the lower loss, which presumes
    // a single lowest point. The turn limit is needed because neighbouring doubles near 50 lie
    // further apart than the width asked for, so the range might never get that narrow.
    for (int iter = 0; high - low > 2.220446049250313e-16 && iter < 1000; ++iter) {
      const double mid1 = low + (high - low) / 3.0, mid2 = high - (high - low) / 3.0;
      if (InitLoss(data, mid1, defaultS0) < InitLoss(data, mid2, defaultS0)) high = mid2;
      else low = mid1;
      best = (high + low) / 2.0;
    }
    stability[rating] = static_cast<float>(best);
  }
  if (stability.empty()) return false;
  // Smooth and fill: the stabilities rise with the rating, the missing
  // ones from the present by the reference's fixed ratios.
  static const std::pair<std::uint32_t, std::uint32_t> pairs[] = {{1, 2}, {2, 3}, {3, 4},
                                                                  {1, 3}, {2, 4}, {1, 4}};
  for (const auto& [small, big] : pairs)
    if (stability.count(small) && stability.count(big) && stability[small] > stability[big]) {
      // Where a higher rating came out shorter, the value with more reviews behind it wins. If
      // wrong gives 5 days from 40 reviews and right 3 days from 200, wrong becomes 3 as well. At
      // equal counts the higher rating's value is used.
      if (ratingCount[small] > ratingCount[big]) stability[big] = stability[small];
      else stability[small] = stability[big];
    }
  const float w1 = 0.41f, w2 = 0.54f;
  std::array<std::optional<float>, 5> s;
  for (const auto& [rating, value] : stability) s[rating] = value;
  std::vector<float> init;
  if (stability.size() == 1) {
    const auto& [rating, value] = *stability.begin();
    // With one rating known, all four defaults are stretched by the same ratio: a value twice its
    // default doubles the others.
    const float factor = value / defaults[rating - 1];
    for (int i = 0; i < 4; ++i) init.push_back(defaults[static_cast<std::size_t>(i)] * factor);
    std::sort(init.begin(), init.end());
  } else {
    // Rights and wrongs only: ratings 1 and 3.
    if (s[1] && s[3] && !s[2] && !s[4]) {
      // Fills in the two missing values on a logarithmic scale, the second between the known ones,
      // the fourth beyond them. From 1 and 10 days come 10^0.59, about 3.9, and then about 22.4.
      // The fourth uses the second, so the order of these two lines matters.
      s[2] = std::pow(*s[1], w1) * std::pow(*s[3], 1.0f - w1);
      s[4] = std::pow(*s[2], 1.0f - 1.0f / w2) * std::pow(*s[3], 1.0f / w2);
    }
    for (int i = 1; i <= 4; ++i)
      if (s[static_cast<std::size_t>(i)]) init.push_back(*s[static_cast<std::size_t>(i)]);
  }
  if (init.size() < 4) return false;
  for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = ClampF(init[static_cast<std::size_t>(i)], kSMin, kInitSMax);
  return true;
}

Weights ToDouble(const W& w) {
  Weights out{};
  for (int i = 0; i < 21; ++i) {
    // Six significant digits: what the parameters file keeps.
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(w[static_cast<std::size_t>(i)]));
    out[static_cast<std::size_t>(i)] = std::strtod(text, nullptr);
  }
  return Clipped(out);
}

// The reference's learning rate: cosine annealing over `iterations` steps
// from kLearningRate, one step a call, in its own recurrence (not the
// closed form), so that the rates agree with it to the last bit.
struct LearningRate {
  double iterations;
  double lr = kLearningRate;
  // Starts at -1 so that the first call makes it 0 and returns the starting rate.
  double stepCount = -1;
  double Next() {
    stepCount += 1;
    const double pi = 3.14159265358979323846;
    // The general step divides by 1 + cos(pi * (step - 1) / iterations), which is 0 just after the
    // rate has reached its lowest point. The middle case catches that step and restarts the rise:
    // with 10 iterations the rate is 0.04 at step 0, 0.02 at step 5, 0 at step 10, and step 11
    // takes the middle case.
    if (stepCount == 0) lr = kLearningRate;
    else if (std::fmod(stepCount - 1 - iterations, 2 * iterations) == 0)
      lr = kLearningRate * (1 - std::cos(pi / iterations)) / 2;
    else
      lr = (1 + std::cos(pi * stepCount / iterations)) /
           (1 + std::cos(pi * (stepCount - 1) / iterations)) * lr;
    return lr;
  }
};

// One run of the reference's training from `start`, the batches taken in
// the order `seed` draws: the epoch's parameters of the lowest loss.
W Train(const Items& items, const std::vector<Batch>& batches, std::size_t total,
        const W& start, std::uint64_t seed, SlicePool& pool) {
  // The planned number of steps, not the number of batches: 2000 items give (3 + 1) * 5 = 20.
  // Batches are built from whole cards, so the real number can differ and the cosine may end early
  // or late.
  LearningRate learningRate{static_cast<double>((total / kBatchSize + 1) * kEpochs)};
  const auto nextLr = [&] { return learningRate.Next(); };

  W w = start, best = start;
  double bestLoss = INFINITY;
  // Adam's running averages of the gradient and of its square. They and the step count t carry on
  // from epoch to epoch.
  std::array<double, 21> m{}, v{};
  int t = 0;
  SeededRandom random(seed);
  std::vector<std::size_t> order(batches.size());
  for (int epoch = 1; epoch <= kEpochs; ++epoch) {
    // The order is reset before each shuffle, while the generator runs on, so each epoch gets its
    // own order and the whole sequence follows from the seed.
    std::iota(order.begin(), order.end(), 0);
    ShuffleInPlace(order, random);
    for (std::size_t index : order) {
      const Batch& batch = batches[index];
      const double rate = nextLr();
      std::array<double, 21> grad{};
      const Runtime p(w);
      BatchLoss(p, items, batch, grad.data(), pool);
      // Gives each batch its part of the penalty by its share of the predictions, so that over an
      // epoch the penalty is applied once in all.
      const double scale = kGamma * static_cast<double>(batch.predictions) / static_cast<double>(total);
      for (int i = 0; i < 21; ++i) {
        const double delta = static_cast<double>(w[static_cast<std::size_t>(i)] - start[static_cast<std::size_t>(i)]);
        // Already the square of the deviation, so the next line divides by it once.
        const double sd = static_cast<double>(kParamsStddev[i] * kParamsStddev[i]);
        grad[static_cast<std::size_t>(i)] += 2.0 * delta / sd * scale;
      }
      // The initial stabilities keep their pretrained values and the short-term weights stay as
      // `start` has them. This has to follow the penalty's gradient: with a gradient that is 0
      // every time, Adam's averages stay 0 and these weights do not move.
      for (int i : {0, 1, 2, 3, 17, 18, 19}) grad[static_cast<std::size_t>(i)] = 0;
      ++t;
      // Makes up for averages that start at 0. At t = 1 the first average is a tenth of the
      // gradient and bias1 is 0.1, so the first step has about the size of the learning rate,
      // whatever the gradient's size.
      const double bias1 = 1 - std::pow(0.9, t), bias2 = 1 - std::pow(0.999, t);
      for (std::size_t i = 0; i < 21; ++i) {
        m[i] = 0.9 * m[i] + (1.0 - 0.9) * grad[i];
        v[i] = 0.999 * v[i] + (1 - 0.999) * grad[i] * grad[i];
        w[i] -= static_cast<float>(rate * (m[i] / bias1) / (std::sqrt(v[i] / bias2) + 1e-8));
      }
      Clip(w);
    }
    // The epoch's loss over the whole training set, with the penalty.
    const Runtime p(w);
    double loss = 0;
    for (const Batch& batch : batches) {
      loss += BatchLoss(p, items, batch, nullptr, pool);
      double penalty = 0;
      for (std::size_t i = 0; i < 21; ++i) {
        const double delta = static_cast<double>(w[i] - start[i]);
        penalty += delta * delta / static_cast<double>(kParamsStddev[i] * kParamsStddev[i]);
      }
      loss += penalty * kGamma * static_cast<double>(batch.predictions) / static_cast<double>(total);
    }
    loss /= static_cast<double>(total);
    // A loss that is NaN fails the comparison, so such an epoch is passed over. If no epoch has a
    // finite loss, the starting weights are returned.
    if (loss < bestLoss) {
      bestLoss = loss;
      best = w;
    }
  }
  return best;
}

}  // namespace

namespace {

// The reference evaluates the items its fit learns from, the first
// intervals first, weighted by that order.
std::vector<Item> EvaluationItems(const Items& items) {
  // Takes only the two lists of kept items. Their order here sets the recency weights, so joining
  // them the other way round would change every score.
  Prepared prepared = PrepareTrainingData(items);
  std::vector<Item> out = std::move(prepared.initialization);
  out.insert(out.end(), prepared.rest.begin(), prepared.rest.end());
  RecencyWeights(out);
  return out;
}

bool Score(const Items& items, const std::vector<Item>& evaluated,
           const std::vector<float>& predicted, Evaluation& result);

bool EvaluateItems(const Items& items, const std::vector<Item>& evaluated, const Weights& weights,
                   Evaluation& result) {
  if (evaluated.empty()) return false;
  W w = ToFloat(weights);
  Clip(w);
  const Runtime p(w);
  // Each card once: the recall predicted for each of its reviews from the
  // state before it, the same steps as replaying the item's reviews.
  std::vector<float> predicted(items.reviews.size());
  for (std::size_t c = 0; c + 1 < items.cardStarts.size(); ++c) {
    State state;
    for (std::uint32_t at = items.cardStarts[c]; at < items.cardStarts[c + 1]; ++at) {
      const Review& review = items.reviews[at];
      const float deltaT = static_cast<float>(review.deltaT);
      // The first review's entry stays 0. It is not read, since an item has at least two reviews
      // and looks up its last. The state used is already clamped by Step, so the division by the
      // stability is defined.
      if (at != items.cardStarts[c]) predicted[at] = p.Curve(deltaT, state.s);
      state = Step(p, state, deltaT, review.rating, at == items.cardStarts[c], nullptr);
    }
  }
  return Score(items, evaluated, predicted, result);
}

// The log loss and binned RMSE of the predictions made for `evaluated`.
bool Score(const Items& items, const std::vector<Item>& evaluated,
           const std::vector<float>& predicted, Evaluation& result) {
  if (evaluated.empty()) return false;
  struct Bin {
    float predicted = 0, actual = 0, count = 0, weight = 0;
  };
  std::map<std::array<std::uint32_t, 3>, Bin> bins;
  float loss = 0, weightSum = 0;
  for (const Item& item : evaluated) {
    const Review& current = items.Current(item);
    const float r = predicted[item.offset + item.length - 1];
    // One prediction that is not a number would spoil all the sums, so the evaluation is given up
    // at once.
    if (!std::isfinite(r)) return false;
    const float y = current.rating > 1 ? 1.0f : 0.0f;
    // The bin: interval, reviews so far and lapses so far, each on a log scale.
    const double delta = current.deltaT;
    // Groups intervals whose logarithm to base 3.62 has the same whole part. Ten days give a whole
    // part of 1 and so 2.48 * 3.62 * 100, rounded to 898, which the days from 4 to 13 share. An
    // item's interval is at least 1, so the logarithm is finite.
    const auto deltaBin = static_cast<std::uint32_t>(
        std::round(2.48 * std::pow(3.62, std::floor(std::log(delta) / std::log(3.62))) * 100.0));
    const double length = items.LongTermCount(item) + 1.0;
    const auto lengthBin = static_cast<std::uint32_t>(
        std::round(1.99 * std::pow(1.89, std::floor(std::log(length) / std::log(1.89)))));
    std::uint32_t lapses = 0;
    for (std::uint32_t i = 0; i + 1 < item.length; ++i) {
      const Review& rv = items.reviews[item.offset + i];
      // The predicted review is left out, as its result is not known beforehand. A wrong first try
      // or a wrong one on the same day does not count as a lapse, having a gap of 0.
      lapses += rv.rating == 1 && rv.deltaT > 0;
    }
    const std::uint32_t lapseBin =
        lapses == 0 ? 0
                    : static_cast<std::uint32_t>(std::round(
                          1.65 * std::pow(1.73, std::floor(std::log(static_cast<double>(lapses)) /
                                                           std::log(1.73)))));
    Bin& bin = bins[{deltaBin, lengthBin, lapseBin}];
    bin.predicted += r;
    bin.actual += y;
    bin.count += 1;
    bin.weight += item.weight;
    // The probability is not held off 0 and 1 here. A prediction of exactly 0 or 1 makes the sum
    // infinite or NaN, and the check at the end then returns false.
    loss += (y * std::log(r) + (1.0f - y) * std::log(1.0f - r)) * item.weight;
    weightSum += item.weight;
  }
  float squares = 0, binWeights = 0;
  for (const auto& [key, bin] : bins) {
    // Compares averages within a bin, so errors in opposite directions cancel there: predictions
    // of 0.8 and 1.0 against two right answers differ by 0.1.
    const float diff = bin.predicted / bin.count - bin.actual / bin.count;
    squares += diff * diff * bin.weight;
    binWeights += bin.weight;
  }
  result.logLoss = -loss / weightSum;
  result.rmseBins = std::sqrt(squares / binWeights);
  result.predictions = static_cast<long>(evaluated.size());
  return std::isfinite(result.logLoss) && std::isfinite(result.rmseBins);
}

}  // namespace

bool Evaluate(const ReviewLog& log, const Weights& weights, Evaluation& result) {
  const Items items = ItemsOf(log);
  return EvaluateItems(items, EvaluationItems(items), weights, result);
}

namespace {

// FSRS-7's predictions of every review of every card but its first, from
// the memory before it, the time between tries to the second.
std::vector<float> Fsrs7Predictions(const Items& items, const fsrs7::Model& model) {
  std::vector<float> predicted(items.reviews.size());
  for (std::size_t c = 0; c + 1 < items.cardStarts.size(); ++c) {
    fsrs7::Memory memory;
    long long last = 0;
    for (std::uint32_t at = items.cardStarts[c]; at < items.cardStarts[c + 1]; ++at) {
      const bool first = at == items.cardStarts[c];
      const double elapsed =
          first ? 0 : static_cast<double>(std::max(0LL, items.seconds[at] - last)) / 86400;
      if (!first) predicted[at] = static_cast<float>(model.Retrievability(memory, elapsed));
      memory = model.Next(memory, elapsed, items.reviews[at].rating > 1);
      // A try stamped earlier than the one before does not turn the clock back, so the next gap is
      // measured from the latest time seen.
      last = first ? items.seconds[at] : std::max(last, items.seconds[at]);
    }
  }
  return predicted;
}

// The weighted log loss of a column's predictions by FSRS-7, in double.
double Fsrs7ColumnLoss(const fsrs7::Model& model, const Items& items, const Column& column,
                       const Target* targets) {
  fsrs7::Memory memory;
  long long last = 0;
  double loss = 0;
  std::uint32_t next = 0;
  for (std::uint32_t t = 0; t < column.length; ++t) {
    const std::uint32_t at = column.offset + t;
    const double elapsed =
        t == 0 ? 0 : static_cast<double>(std::max(0LL, items.seconds[at] - last)) / 86400;
    if (t > 0) {
      while (next < column.targets && targets[next].position < t) ++next;
      if (next < column.targets && targets[next].position == t) {
        // Held off 0 and 1 in double, so that a confident wrong prediction gives a large but
        // finite loss.
        const double r = std::min(std::max(model.Retrievability(memory, elapsed), 1e-7), 1 - 1e-7);
        const double y = targets[next].label;
        loss -= (y * std::log(r) + (1 - y) * std::log(1 - r)) * targets[next].weight;
      }
    }
    // The memory after the last review is not needed, so the costly update is skipped.
    if (t + 1 == column.length) break;
    memory = model.Next(memory, elapsed, items.reviews[at].rating > 1);
    last = t == 0 ? items.seconds[at] : std::max(last, items.seconds[at]);
  }
  return loss;
}

double Fsrs7BatchLoss(const fsrs7::Weights& w, const Items& items, const Batch& batch) {
  const fsrs7::Model model(w);
  double loss = 0;
  for (const Column& column : batch.columns)
    loss += Fsrs7ColumnLoss(model, items, column, batch.targets.data() + column.firstTarget);
  return loss;
}

}  // namespace

bool EvaluateFsrs7(const ReviewLog& log, Evaluation& result, const fsrs7::Weights& w) {
  const Items items = ItemsOf(log);
  return Score(items, EvaluationItems(items), Fsrs7Predictions(items, fsrs7::Model(w)), result);
}

Fit7 FitFsrs7(const ReviewLog& log, int threads) {
  Fit7 fit;
  const Items items = ItemsOf(log);
  Prepared data = PrepareTrainingData(items);
  fit.predictions = static_cast<long>(data.train.size());
  if (fit.predictions < kFewestToFit) {
    fit.why = "the history holds " + std::to_string(fit.predictions) +
              " reviews to learn from once first intervals too rare to learn from are left "
              "out; a fit needs " + std::to_string(kFewestToFit);
    return fit;
  }
  std::vector<Item> train = std::move(data.train);
  // The weights must be set before the long items are taken out: they then reflect each item's
  // place in the full history. Done afterwards, the remaining items would be ranked anew and
  // weighted differently.
  RecencyWeights(train);
  train.erase(std::remove_if(train.begin(), train.end(),
                             [](const Item& item) { return item.length > kMaxSeqLen; }),
              train.end());
  const std::size_t total = train.size();
  const std::vector<Batch> batches = CardBatches(items, train);
  const fsrs7::Weights start = fsrs7::DefaultWeights();
  const auto& bounds = fsrs7::Bounds();
  constexpr std::size_t n = fsrs7::kParameterCount;

  LearningRate learningRate{static_cast<double>((total / kBatchSize + 1) * kEpochs)};
  const auto nextLr = [&] { return learningRate.Next(); };
  // The pull toward the defaults, each weight measured by a quarter of its box.
  const auto penalty = [&](const fsrs7::Weights& w, std::size_t predictions) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      // For w[4], whose box runs from 1 to 10, this is 2.25, so a move of 2.25 away from the
      // default adds 1 to the sum.
      const double sd = (bounds[i][1] - bounds[i][0]) / 4;
      sum += (w[i] - start[i]) * (w[i] - start[i]) / (sd * sd);
    }
    return sum * kGamma * static_cast<double>(predictions) / static_cast<double>(total);
  };

  SlicePool pool(std::max(1, threads));
  fsrs7::Weights w = start, best = start;
  double bestLoss = INFINITY;
  std::array<double, n> m{}, v{};
  int t = 0;
  SeededRandom random(kSeed);
  std::vector<std::size_t> order(batches.size());
  for (int epoch = 1; epoch <= kEpochs; ++epoch) {
    std::iota(order.begin(), order.end(), 0);
    ShuffleInPlace(order, random);
    for (std::size_t index : order) {
      const Batch& batch = batches[index];
      const double rate = nextLr();
      // The loss at w and with each weight moved a little: forward differences.
      std::array<double, n + 1> losses{};
      std::array<double, n> steps{};
      // The step grows with the weight, to stay clear of rounding: 1e-5 for weights up to 1, about
      // 1.2e-4 for one of 11.78.
      for (std::size_t i = 0; i < n; ++i) steps[i] = 1e-5 * std::max(1.0, std::fabs(w[i]));
      // Slice 0 gives the loss at w itself and slice k the loss with weight k - 1 moved, 35
      // evaluations in all for one batch. Each slice changes its own copy and writes its own
      // entry, while w stays untouched until Run returns.
      pool.Run(static_cast<int>(n + 1), [&](int k) {
        fsrs7::Weights x = w;
        if (k > 0) x[static_cast<std::size_t>(k - 1)] += steps[static_cast<std::size_t>(k - 1)];
        losses[static_cast<std::size_t>(k)] = Fsrs7BatchLoss(x, items, batch);
      });
      ++t;
      const double bias1 = 1 - std::pow(0.9, t), bias2 = 1 - std::pow(0.999, t);
      const double scale = kGamma * static_cast<double>(batch.predictions) / static_cast<double>(total);
      for (std::size_t i = 0; i < n; ++i) {
        const double sd = (bounds[i][1] - bounds[i][0]) / 4;
        // The data's slope is measured from the two losses, the penalty's is added by formula.
        // Here sd is not yet squared, unlike in Train, and the initial stabilities are trained
        // along with the rest.
        const double g = (losses[i + 1] - losses[0]) / steps[i] + 2 * (w[i] - start[i]) / (sd * sd) * scale;
        m[i] = 0.9 * m[i] + (1.0 - 0.9) * g;
        v[i] = 0.999 * v[i] + (1 - 0.999) * g * g;
        w[i] -= rate * (m[i] / bias1) / (std::sqrt(v[i] / bias2) + 1e-8);
      }
      w = fsrs7::Clipped(w);
    }
    std::vector<double> epochLosses(batches.size());
    // One slice for each batch. The losses are kept apart and added in batch order below, so the
    // sum, and with it the choice of the best epoch, does not depend on the number of threads.
    pool.Run(static_cast<int>(batches.size()), [&](int k) {
      const Batch& batch = batches[static_cast<std::size_t>(k)];
      epochLosses[static_cast<std::size_t>(k)] = Fsrs7BatchLoss(w, items, batch) + penalty(w, batch.predictions);
    });
    double loss = 0;
    for (double l : epochLosses) loss += l;
    loss /= static_cast<double>(total);
    if (loss < bestLoss) {
      bestLoss = loss;
      best = w;
    }
  }
  for (double& x : best) {
    if (!std::isfinite(x)) {
      fit.why = "the fit did not converge";
      return fit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", x);
    x = std::strtod(text, nullptr);
  }
  // Clipped again because rounding to six digits can push a weight slightly past its bound or its
  // neighbour.
  fit.w = fsrs7::Clipped(best);
  fit.fitted = true;
  return fit;
}

Fit FitParameters(const ReviewLog& log, int threads) {
  Fit fit;
  const Items items = ItemsOf(log);
  Prepared data = PrepareTrainingData(items);
  fit.reviews = static_cast<long>(items.items.size());
  fit.predictions = static_cast<long>(data.train.size());
  // The share of right answers among the reviews to be predicted, without weights.
  // InitialStabilities uses it as the recall of its one imagined review.
  float averageRecall = 0;
  if (!data.train.empty()) {
    std::uint32_t right = 0;
    for (const Item& item : data.train) right += items.Current(item).rating > 1;
    averageRecall = static_cast<float>(right) / static_cast<float>(data.train.size());
  }
  if (fit.predictions < kFewestToFit) {
    fit.why = "the history holds " + std::to_string(fit.reviews) +
              (fit.reviews == 1 ? " review" : " reviews") +
              " to learn from (a try a day or more after the one before it), " +
              std::to_string(fit.predictions) +
              " once first intervals too rare to learn from are left out; a fit needs " +
              std::to_string(kFewestToFit);
    return fit;
  }
  std::array<float, 4> initial{};
  std::map<std::uint32_t, std::uint32_t> ratingCount;
  if (!InitialStabilities(items, data.initialization, averageRecall, initial, ratingCount)) {
    fit.why = "no card has a second try on its own day after its first day often enough to "
              "learn the first intervals from";
    return fit;
  }
  W start = DefaultFloat();
  for (int i = 0; i < 4; ++i) start[static_cast<std::size_t>(i)] = initial[static_cast<std::size_t>(i)];
  // Equal sizes mean that each kept item is a card's first review on a later day. Such items say
  // nothing about how a stability grows, so the other weights stay at their defaults.
  if (data.train.size() == data.initialization.size() ||
      fit.predictions < kFewestToTrain) {
    fit.outcome = Fit::kInitialOnly;
    fit.w = ToDouble(start);
    fit.why = "with " + std::to_string(fit.predictions) + " reviews to learn from (fewer than " +
              std::to_string(kFewestToTrain) +
              ", or all of them second tries) only the initial stabilities are fitted";
    return fit;
  }
  // Makes a same-day review leave the stability as it is in Step, and limits a lapse to the
  // stability before it. Train holds these three weights at 0.
  start[17] = start[18] = start[19] = 0;

  std::vector<Item> train = std::move(data.train);
  RecencyWeights(train);
  train.erase(std::remove_if(train.begin(), train.end(),
                             [](const Item& item) { return item.length > kMaxSeqLen; }),
              train.end());
  const std::size_t total = train.size();
  const std::vector<Batch> batches = CardBatches(items, train);

  // Runs with four batch orders, the reference's seed first; the one whose
  // parameters predict the history best is kept. Each run is independent,
  // so the threads change only the time taken.
  constexpr int kRuns = 4;
  std::array<W, kRuns> runs;
  std::array<Evaluation, kRuns> scores;
  std::array<bool, kRuns> scored{};
  // Eight threads give each run a pool of two. With two or three threads each pool has one, but
  // the four runs still go side by side.
  const int perRun = std::max(1, threads / kRuns);
  const std::vector<Item> evaluated = EvaluationItems(items);
  const auto runOne = [&](int k) {
    const auto at = static_cast<std::size_t>(k);
    // Each run needs a pool of its own, since a pool handles one job at a time. The items, batches
    // and start are shared between the runs and only read.
    SlicePool pool(perRun);
    runs[at] = Train(items, batches, total, start, kSeed + static_cast<std::uint64_t>(k), pool);
    scored[at] = EvaluateItems(items, evaluated, ToDouble(runs[at]), scores[at]);
  };
  if (threads <= 1) {
    for (int k = 0; k < kRuns; ++k) runOne(k);
  } else {
    std::vector<std::thread> workers;
    for (int k = 1; k < kRuns; ++k) workers.emplace_back(runOne, k);
    runOne(0);
    for (auto& worker : workers) worker.join();
  }
  // The first run stands in if none could be scored. As only a strictly lower loss replaces the
  // choice, the earliest seed wins a tie.
  W best = runs[0];
  double bestLoss = INFINITY;
  for (std::size_t k = 0; k < kRuns; ++k)
    if (scored[k] && scores[k].logLoss < bestLoss) {
      best = runs[k];
      bestLoss = scores[k].logLoss;
    }
  for (float x : best)
    if (!std::isfinite(x)) {
      fit.why = "the fit did not converge";
      return fit;
    }
  fit.outcome = Fit::kFitted;
  fit.w = ToDouble(best);
  return fit;
}

}  // namespace quiztool::fsrs
