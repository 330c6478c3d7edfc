#pragma once
// A store of values computed once per key and shared by the threads of a study, bounded in memory: the
// machinery under the coil sums' cache (study/coil_sums_cache.h) and the references' (study/exact_results.h).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <limits>
#include <list>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace kelvor::study {

// The bytes of an 80-bit extended value that hold it: its 64-bit significand and its sign and exponent,
// never the padding that follows them in a long double's 16 bytes.
inline constexpr std::size_t ExtendedBytes = 10;
static_assert(std::numeric_limits<long double>::digits == 64 && sizeof(long double) >= ExtendedBytes,
              "long double is the x87 80-bit extended type");

// The exact bits of the inputs a computation reads, as a key: two keys are equal exactly when every input
// has the same bits (so 0 and -0 are different inputs, as they may give different results). Written by
// InputBitsWriter.
template <std::size_t Size>
struct InputBits {
  std::array<unsigned char, Size> bytes{};
  bool operator==(const InputBits& other) const = default;
};

// Writes the inputs into a key one after another: Size bytes in all.
template <std::size_t Size>
class InputBitsWriter {
 public:
  InputBitsWriter& Add(long double value) { return AddBytes(&value, ExtendedBytes); }
  InputBitsWriter& Add(std::uint64_t value) { return AddBytes(&value, sizeof value); }
  const InputBits<Size>& Key() const { return key_; }

 private:
  InputBitsWriter& AddBytes(const void* value, std::size_t size) {
    std::memcpy(key_.bytes.data() + filled_, value, size);
    filled_ += size;
    return *this;
  }

  InputBits<Size> key_;
  std::size_t filled_ = 0;
};

template <std::size_t Size>
struct InputBitsHash {
  std::size_t operator()(const InputBits<Size>& key) const noexcept {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(key.bytes.data()), key.bytes.size()));
  }
};

// Values by key, each computed once while it is kept: a thread that asks for a key another thread is
// computing waits for that computation rather than repeating it. At most `capacity` values are kept; beyond
// that the one used least recently is forgotten (and computed again if asked for again). Safe to use from
// any number of threads at once.
template <class Key, class Value, class Hash>
class OnceStore {
 public:
  struct Counts {
    std::uint64_t computed = 0;  // values computed (each key once while it was kept)
    std::uint64_t reused = 0;    // values taken from the store or from another thread's computation
    std::size_t kept = 0;        // values kept now
  };

  // `capacity` at least 1; `expected` values are made room for at once (no more than `capacity`).
  explicit OnceStore(std::size_t capacity, std::size_t expected = 0)
      : capacity_(std::max<std::size_t>(capacity, 1)) {
    kept_.reserve(std::min(expected, capacity_));
  }

  // The value of `key`: the one kept, the one another thread is computing, or compute()'s, which is then
  // kept if keep(value) says so (the threads waiting for it have it either way). Before waiting for another
  // thread's computation, whileWaiting() is called (once, free to use the store). An exception from
  // compute() reaches every thread waiting for it, and nothing is kept.
  template <class Compute, class Keeps, class WhileWaiting>
  Value Get(const Key& key, Compute&& compute, Keeps&& keep, WhileWaiting&& whileWaiting) {
    std::unique_lock lock(mutex_);
    if (const auto found = kept_.find(key); found != kept_.end()) {
      recency_.splice(recency_.begin(), recency_, found->second.place);
      ++counts_.reused;
      return found->second.value;
    }
    if (const auto pending = underWay_.find(key); pending != underWay_.end()) {
      const std::shared_future<Value> result = pending->second;
      ++counts_.reused;
      lock.unlock();
      whileWaiting();
      return result.get();
    }
    return ComputeAndKeep(lock, key, compute, keep);
  }

  // Computes the value of `key` and keeps it as Get does, unless it is kept or under way already: tells
  // whether it did.
  template <class Compute, class Keeps>
  bool ComputeIfAbsent(const Key& key, Compute&& compute, Keeps&& keep) {
    std::unique_lock lock(mutex_);
    if (kept_.contains(key) || underWay_.contains(key)) return false;
    ComputeAndKeep(lock, key, compute, keep);
    return true;
  }

  Counts counts() const {
    std::lock_guard lock(mutex_);
    Counts counts = counts_;
    counts.kept = kept_.size();
    return counts;
  }
  std::size_t capacity() const { return capacity_; }

 private:
  // With `lock` held: computes the value of `key`, with the key under way meanwhile, and keeps it.
  template <class Compute, class Keeps>
  Value ComputeAndKeep(std::unique_lock<std::mutex>& lock, const Key& key, Compute& compute, Keeps& keep) {
    std::promise<Value> promise;
    underWay_.emplace(key, promise.get_future().share());
    ++counts_.computed;
    lock.unlock();
    Value value;
    try {
      value = compute();
    } catch (...) {
      lock.lock();
      underWay_.erase(key);
      lock.unlock();
      promise.set_exception(std::current_exception());
      throw;
    }
    lock.lock();
    if (keep(std::as_const(value))) Keep(key, value);
    underWay_.erase(key);
    lock.unlock();
    promise.set_value(value);
    return value;
  }

  struct Entry {
    Value value;
    typename std::list<const Key*>::iterator place;  // in recency_
  };

  // With the lock held: keeps `value` as the most recently used, forgetting the least recently used if the
  // store is full.
  void Keep(const Key& key, const Value& value) {
    if (kept_.size() >= capacity_) {
      kept_.erase(*recency_.back());
      recency_.pop_back();
    }
    const auto kept = kept_.emplace(key, Entry{value, {}}).first;
    recency_.push_front(&kept->first);
    kept->second.place = recency_.begin();
  }

  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::unordered_map<Key, Entry, Hash> kept_;
  std::list<const Key*> recency_;  // the keys of kept_ (whose addresses never change), most recent first
  std::unordered_map<Key, std::shared_future<Value>, Hash> underWay_;
  Counts counts_;
};

}  // namespace kelvor::study
