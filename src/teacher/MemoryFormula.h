/*
 * Starts and moves a word's memory state, a stability and a difficulty. Start sets it from the
 * first grade; Step clamps the previous state, picks the same-day, lapse or recall formula, and
 * writes the result back through its references. The formulas index w unchecked up to 20, so it
 * must hold all 21 parameters.
 */
#pragma once
// The model's formulas over any number type: plain doubles for scheduling, and the fit's
// dual numbers, which carry the derivatives by the 21 parameters along with each value.
// Clamping and choosing a branch pass no derivative through, as in fsrs-rs's training.
#include <cmath>

#include "teacher/Memory.h"

namespace Memory::Formula {

inline double Value(double x) { return x; }

template <class T>
T Clamp(const T& x, double low, double high) {
    if (Value(x) < low) return T(low);
    if (Value(x) > high) return T(high);
    return x;
}

template <class T>
T Recall(const T* w, const T& t, const T& s) {
    using std::exp;
    using std::log;
    using std::pow;
    const T decay = -w[20];
    // Scaled so that recall is 0.9 when t equals s: factor + 1 is 0.9^(1/decay), and raising that
    // to decay gives 0.9 back.
    const T factor = exp(std::log(0.9) / decay) - 1.0;
    return pow(t / s * factor + 1.0, decay);
}

// Recall solved for t: a target of 0.9 makes the bracket equal factor, so the interval is s
// itself.
template <class T>
T Interval(const T* w, const T& s, double target) {
    using std::exp;
    using std::pow;
    const T decay = -w[20];
    const T factor = exp(std::log(0.9) / decay) - 1.0;
    return s / factor * (pow(T(target), 1.0 / decay) - 1.0);
}

template <class T>
T InitialStability(const T* w, int grade) {
    return w[grade - 1];
}

template <class T>
T InitialDifficulty(const T* w, int grade) {
    using std::exp;
    return w[4] - exp(w[5] * double(grade - 1)) + 1.0;
}

template <class T>
T NextDifficulty(const T* w, const T& d, int grade) {
    const T delta = -w[6] * double(grade - 3);
    // The step shrinks as d nears 10: at 5.5, grade 1 adds 2 * w[6] * 4.5 / 9 = w[6]; at 10 it
    // adds nothing.
    const T damped = d + (10.0 - d) * delta / 9.0;
    // Mean reversion towards the difficulty of a first "Easy".
    const T reverted = w[7] * (InitialDifficulty(w, 4) - damped) + damped;
    return Clamp(reverted, MinDifficulty, MaxDifficulty);
}

template <class T>
T StabilityAfterRecall(const T* w, const T& s, const T& d, const T& r, int grade) {
    using std::exp;
    using std::pow;
    // At r = 1 the last factor is 0, so stability stays as it was.
    T gain = exp(w[8]) * (11.0 - d) * pow(s, -w[9]) * (exp((1.0 - r) * w[10]) - 1.0);
    if (grade == 2) gain = gain * w[15];
    if (grade == 4) gain = gain * w[16];
    return s * (gain + 1.0);
}

template <class T>
T StabilityAfterLapse(const T* w, const T& s, const T& d, const T& r) {
    using std::exp;
    using std::pow;
    const T lapsed = w[11] * pow(d, -w[12]) * (pow(s + 1.0, w[13]) - 1.0) * exp((1.0 - r) * w[14]);
    const T ceiling = s / exp(w[17] * w[18]);
    // Compared by value, but returned as T, so the derivatives of the chosen branch survive.
    return Value(lapsed) < Value(ceiling) ? lapsed : ceiling;
}

template <class T>
T StabilitySameDay(const T* w, const T& s, int grade) {
    using std::exp;
    using std::pow;
    const T gain = exp(w[17] * (double(grade - 3) + w[18])) * pow(s, -w[19]);
    // Only grade 1 can lower stability on the same day.
    if (grade >= 2 && Value(gain) < 1.0) return s;
    return s * gain;
}

template <class T>
void Start(const T* w, int grade, T& s, T& d) {
    s = Clamp(InitialStability(w, grade), MinStability, MaxStability);
    d = Clamp(InitialDifficulty(w, grade), MinDifficulty, MaxDifficulty);
}

template <class T>
void Step(const T* w, double elapsed, int grade, T& s, T& d) {
    const T lastS = Clamp(s, MinStability, MaxStability);
    const T lastD = Clamp(d, MinDifficulty, MaxDifficulty);
    T newS;
    // Callers must not pass a negative elapsed; zero means the same day.
    if (elapsed == 0) {
        newS = StabilitySameDay(w, lastS, grade);
    } else {
        const T r = Recall(w, T(elapsed), lastS);
        newS = grade == 1 ? StabilityAfterLapse(w, lastS, lastD, r)
                          : StabilityAfterRecall(w, lastS, lastD, r, grade);
    }
    // Uses lastD, as newS did: both follow from the state before this answer.
    d = NextDifficulty(w, lastD, grade);
    s = Clamp(newS, MinStability, MaxStability);
}

}  // namespace Memory::Formula
