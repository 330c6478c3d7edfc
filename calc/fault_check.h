#pragma once
// The floating-point fault check of the calculation.
//
// Three faults end a calculation: an invalid operation (the logarithm or square root of a negative number,
// 0/0, inf - inf), a division by zero (the logarithm of zero included) and an overflow. Underflow, denormal
// operands and inexact results give their default values and are ignored. The check never relies on hardware
// traps: the faults stay masked, and the sticky status flags are read after every step that can fault, so the
// message is that of the first fault in the order of computation and no infinity or NaN ever leaves a step.
//
// GCC does not honour FENV_ACCESS: at -O2 it will happily compute a value after the call that reads the
// flags. Checked() therefore forces the value into memory, behind a compiler barrier, before it reads them.

#include <cfenv>
#include <stdexcept>
#include <string>

namespace kelvor {

enum class FloatingPointFault { InvalidOperation, DivisionByZero, Overflow };

// The error a faulting calculation raises; what() is the message the user sees.
class FloatingPointError : public std::runtime_error {
 public:
  explicit FloatingPointError(FloatingPointFault fault);
  FloatingPointFault fault() const noexcept { return fault_; }

 private:
  FloatingPointFault fault_;
};

// "Invalid floating point operation", "Floating point division by zero", "Floating point overflow".
const char* FaultMessage(FloatingPointFault fault) noexcept;

// Makes sure `value` exists in memory before anything after this point, a call that reads the flags
// included, and that nothing computed from it afterwards moves before this point.
template <typename Value>
inline void KeepInMemory(Value& value) noexcept {
  asm volatile("" : "+m"(value) : : "memory");
}

// Forgets every fault raised so far. A checked computation starts with this.
inline void ClearFaults() noexcept {
  std::feclearexcept(FE_ALL_EXCEPT);
}

// ClearFaults() for a computation with arguments passed by value. Such a value lives where no call can
// change it, so the compiler may compute with it before the call that clears the flags, and a fault would go
// unseen; after this, nothing computed from `values` can come before the clearing.
template <typename... Values>
inline void ClearFaultsBefore(Values&... values) noexcept {
  ClearFaults();
  (KeepInMemory(values), ...);
}

// Throws FloatingPointError when a fault has been raised since the last ClearFaults(). When one step raised
// several, the one that can cause the others wins: an overflow's infinity can become a zero divisor (1/inf)
// or an invalid operation (inf - inf), a division by zero's infinity an invalid operation, a NaN nothing.
void ThrowOnFault();

// Makes sure `value` has been computed, then checks the flags; returns the value unchanged.
[[nodiscard]] inline long double Checked(long double value) {
  KeepInMemory(value);
  ThrowOnFault();
  return value;
}

// Makes sure `value` has been computed, then tells whether a fault has been raised since the last
// ClearFaults(), without throwing. A fast path checks once with this and, on a fault, runs again step by
// step with Checked() to name the first fault.
[[nodiscard]] inline bool FaultRaised(long double value) {
  KeepInMemory(value);
  return std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID) != 0;
}

// Hands the caller's floating-point environment back as it found it, whatever was raised in between: for
// work that reads or checks values (a conversion, a rule) on a caller's behalf and must leave no flag behind.
class CallersFlagsKept {
 public:
  CallersFlagsKept() noexcept { std::feholdexcept(&caller_); }
  ~CallersFlagsKept() { std::fesetenv(&caller_); }
  CallersFlagsKept(const CallersFlagsKept&) = delete;
  CallersFlagsKept& operator=(const CallersFlagsKept&) = delete;

 private:
  std::fenv_t caller_;
};

// The x87 control word the calculation needs: 64-bit significand, round to nearest, every fault masked
// (faults are read from the flags, never trapped). It is the x86-64 default; start-up sets it all the same.
inline constexpr unsigned short CalculationControlWord = 0x037F;

unsigned short X87ControlWord() noexcept;
void SetCalculationFloatingPointMode() noexcept;

}  // namespace kelvor
