#pragma once

class AppContext;

// The sound of an order's outcome: the agent's own file (ini keys SucSound
// and FailSound, read each time) or the client's built-in one, only while
// the sound switch is on.
namespace OrderSound {

enum class Outcome { Success, Failure };

inline constexpr char BuiltInSuccess[] = ":/sounds/success.wav";
inline constexpr char BuiltInFailure[] = ":/sounds/fail.wav";

void play(AppContext &context, Outcome outcome);

} // namespace OrderSound
