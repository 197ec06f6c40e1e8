// The optimizer against the reference optimizer's recorded figures
// (tests/fixtures/quiztool/fsrs_fit_reference.tsv, written by
// tests/tools/fsrs_fit_reference.mjs) on the three fixture histories.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "quiztool/schedule/optimizer.h"
#include "tests/unit/file_sandbox.h"
#include "tests/unit/fsrs_fit_history.h"

using namespace testing_support;
using quiztool::fsrs::Weights;

namespace {

struct Record {
  long tries = 0, predictions = 0;
  std::uint32_t checksum = 0;
  Weights fit{};
  std::map<std::string, std::pair<double, double>> evaluations;  // what: log loss, RMSE
};

std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string field; std::getline(in, field, by);) out.push_back(field);
  return out;
}

const std::map<std::string, Record>& Reference() {
  static const std::map<std::string, Record> records = [] {
    std::map<std::string, Record> out;
    std::stringstream lines(ReadHostFile(std::string(VELTRIX_SOURCE_DIR) +
                                         "/tests/fixtures/quiztool/fsrs_fit_reference.tsv"));
    for (std::string line; std::getline(lines, line);) {
      if (line.empty() || line[0] == '#') continue;
      const std::vector<std::string> f = Split(line, '\t');
      Record& r = out[f[0]];
      if (f[1] == "history") {
        r.tries = std::stol(f[2]);
        r.predictions = std::stol(f[3]);
        r.checksum = static_cast<std::uint32_t>(std::stoul(f[4]));
      } else if (f[1] == "fit") {
        const std::vector<std::string> w = Split(f[2], ',');
        for (std::size_t i = 0; i < 21 && i < w.size(); ++i) r.fit[i] = std::stod(w[i]);
      } else {
        r.evaluations[f[1].substr(9)] = {std::stod(f[2]), std::stod(f[3])};
      }
    }
    return out;
  }();
  return records;
}

quiztool::fsrs::Evaluation EvaluationOf(const quiztool::fsrs::ReviewLog& log, const Weights& w) {
  quiztool::fsrs::Evaluation e;
  EXPECT_TRUE(quiztool::fsrs::Evaluate(log, w, e));
  return e;
}

// Each fixture: the history is the reference's, the evaluation of fixed
// vectors is the reference's to 4 decimals, and the fit is no worse than
// the reference's own by more than 0.5% in log loss and binned RMSE.
void CheckFixture(const std::string& name) {
  SCOPED_TRACE(name);
  const Record& ref = Reference().at(name);
  const std::vector<FitTry> tries = FitHistory(name);
  ASSERT_EQ(static_cast<long>(tries.size()), ref.tries);
  ASSERT_EQ(FitChecksum(tries), ref.checksum) << "the generator drew other tries";
  const quiztool::fsrs::ReviewLog log = FitLog(tries);

  const std::map<std::string, Weights> fixed = {
      {"defaults", quiztool::fsrs::DefaultWeights()}, {"fit", ref.fit}, {"known", KnownFsrsVector()}};
  for (const auto& [what, w] : fixed) {
    SCOPED_TRACE(what);
    const quiztool::fsrs::Evaluation e = EvaluationOf(log, w);
    EXPECT_EQ(e.predictions, ref.predictions);
    EXPECT_NEAR(e.logLoss, ref.evaluations.at(what).first, 0.00005);
    EXPECT_NEAR(e.rmseBins, ref.evaluations.at(what).second, 0.00005);
  }

  const quiztool::fsrs::Fit fit = quiztool::fsrs::FitParameters(log, 3);
  ASSERT_EQ(fit.outcome, quiztool::fsrs::Fit::kFitted) << fit.why;
  EXPECT_EQ(quiztool::fsrs::BoundsProblem(fit.w), "");
  EXPECT_EQ(fit.w[17], 0);
  EXPECT_EQ(fit.w[18], 0);
  EXPECT_EQ(fit.w[19], 0);
  const quiztool::fsrs::Evaluation ours = EvaluationOf(log, fit.w);
  const auto& theirs = ref.evaluations.at("fit");
  EXPECT_LE(ours.logLoss, theirs.first * 1.005);
  EXPECT_LE(ours.rmseBins, theirs.second * 1.005);
  std::printf("%s: log loss %.6f (reference %.6f), binned RMSE %.6f (reference %.6f)\n  fit: %s\n",
              name.c_str(), ours.logLoss, theirs.first, ours.rmseBins, theirs.second,
              quiztool::fsrs::WeightList(fit.w).c_str());

  // FSRS-7 with its defaults over the same predictions, for the docs'
  // comparison (the fixtures' tries carry days, not seconds).
  quiztool::fsrs::Evaluation seven;
  ASSERT_TRUE(quiztool::fsrs::EvaluateFsrs7(log, seven));
  EXPECT_EQ(seven.predictions, ours.predictions);
  std::printf("  FSRS-7 defaults: log loss %.6f, binned RMSE %.6f\n", seven.logLoss, seven.rmseBins);
  if (name != "large") {
    // FSRS-7 fitted to the same predictions predicts them better than its
    // defaults, the same on any number of threads.
    const quiztool::fsrs::Fit7 fit7 = quiztool::fsrs::FitFsrs7(log, 3);
    ASSERT_TRUE(fit7.fitted) << fit7.why;
    EXPECT_EQ(quiztool::fsrs7::Clipped(fit7.w), fit7.w);
    quiztool::fsrs::Evaluation fitted7;
    ASSERT_TRUE(quiztool::fsrs::EvaluateFsrs7(log, fitted7, fit7.w));
    EXPECT_LT(fitted7.logLoss, seven.logLoss);
    EXPECT_EQ(quiztool::fsrs::FitFsrs7(log, 1).w, fit7.w);
    std::printf("  FSRS-7 fit: log loss %.6f, binned RMSE %.6f\n", fitted7.logLoss, fitted7.rmseBins);
  }

  if (name == "known") {
    // Recovery: the parameters a history of right and wrong answers shows
    // (not w1, w3, w15, w16: no Hard or Easy grade) within 25% of the
    // vector it was drawn from, and 0.02 more for those near 0.
    const Weights& known = KnownFsrsVector();
    for (std::size_t i : {0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20})
      EXPECT_NEAR(fit.w[i], known[i], 0.25 * known[i] + 0.02) << "w" << i;
    // and it predicts the history as well as that vector does.
    EXPECT_LE(ours.logLoss, ref.evaluations.at("known").first * 1.001);
  }

  // The same history, the same parameters, whatever the threads (the
  // large history once: its fit takes seconds).
  if (name != "large") {
    EXPECT_EQ(quiztool::fsrs::FitParameters(log, 1).w, fit.w);
  }
}

TEST(FsrsOptimizer, KnownVectorHistoryMatchesTheReference) { CheckFixture("known"); }
TEST(FsrsOptimizer, SparseHistoryMatchesTheReference) { CheckFixture("sparse"); }
TEST(FsrsOptimizer, LargeHistoryMatchesTheReference) { CheckFixture("large"); }

}  // namespace
