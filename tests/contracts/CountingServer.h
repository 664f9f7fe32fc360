// A server in front of another that counts the round trips a client makes:
// each read of a provider, apply of a delta and method call, in total and by
// what it asked (the provider and the first words of its statement, or the
// method) with the time the server took, so that a test or the save
// benchmark can bound them and say where they go.
#pragma once

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "data/AppServer.h"

namespace contractstest {

class CountingServer : public data::IAppServer {
 public:
  explicit CountingServer(data::IAppServer& server) : server_(server) {}

  data::TDataPacket GetRecords(const std::string& provider, const std::string& text,
                               const data::TParams& params) override {
    return Timed("read " + provider + " " + FirstWords(text),
                 [&] { return server_.GetRecords(provider, text, params); });
  }
  data::TApplyResult ApplyUpdates(const std::string& provider, const data::TDelta& delta,
                                  int maxErrors) override {
    return Timed("apply " + provider,
                 [&] { return server_.ApplyUpdates(provider, delta, maxErrors); });
  }
  rt::Variant CallMethod(const std::string& method, std::vector<rt::Variant>& args) override {
    return Timed("call " + method, [&] { return server_.CallMethod(method, args); });
  }
  std::string DriverName() const override { return server_.DriverName(); }
  void BeginTransaction() override { server_.BeginTransaction(); }
  void Commit() override { server_.Commit(); }
  void Rollback() override { server_.Rollback(); }
  bool InTransaction() const override { return server_.InTransaction(); }

  long Calls() const { return calls_; }
  // The seconds the server took for all of them.
  double Seconds() const {
    double seconds = 0;
    for (const auto& [what, requests] : byWhat_) seconds += requests.Seconds;
    return seconds;
  }
  void Reset() {
    calls_ = 0;
    byWhat_.clear();
  }
  // The reads of `provider`, whatever their statement.
  long Reads(const std::string& provider) const {
    const std::string prefix = "read " + provider + " ";
    long reads = 0;
    for (const auto& [what, count] : byWhat_)
      if (what.compare(0, prefix.size(), prefix) == 0) reads += count.Count;
    return reads;
  }
  // How often one request was made and the seconds the server took for it.
  struct TRequests {
    long Count = 0;
    double Seconds = 0;
  };
  // What was asked, the longest in total first.
  std::vector<std::pair<std::string, TRequests>> Tally() const {
    std::vector<std::pair<std::string, TRequests>> tally(byWhat_.begin(), byWhat_.end());
    std::stable_sort(tally.begin(), tally.end(), [](const auto& a, const auto& b) {
      return a.second.Seconds > b.second.Seconds;
    });
    return tally;
  }

 private:
  static constexpr size_t kTextShown = 80;

  // The statement's beginning, its blanks and line breaks run together.
  static std::string FirstWords(const std::string& text) {
    std::string words;
    for (const char c : text) {
      if (words.size() == kTextShown) break;
      const bool blank = c == ' ' || c == '\r' || c == '\n' || c == '\t';
      if (!blank)
        words += c;
      else if (!words.empty() && words.back() != ' ')
        words += ' ';
    }
    return words;
  }
  template <class TCall>
  std::invoke_result_t<TCall> Timed(const std::string& what, TCall call) {
    ++calls_;
    TRequests& requests = byWhat_[what];
    ++requests.Count;
    const auto start = std::chrono::steady_clock::now();
    struct TStop {
      TRequests& Requests;
      std::chrono::steady_clock::time_point Start;
      ~TStop() {
        Requests.Seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
      }
    } stop{requests, start};
    return call();
  }

  data::IAppServer& server_;
  long calls_ = 0;
  std::map<std::string, TRequests> byWhat_;
};

}  // namespace contractstest
