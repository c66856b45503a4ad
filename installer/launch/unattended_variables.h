#pragma once
// The environment variables that make a run of the installer unattended: the first stage sets
// them, the installer reads them.

namespace launch {

// A response file that answers every dialog and box of the run.
inline constexpr char kResponseVariable[] = "INSTMAIN_RESPONSE";
// A response file into which the run records a person's answers.
inline constexpr char kRecordVariable[] = "INSTMAIN_RECORD";
// With a replay: a file in which the run writes down every dialog and box it answered, so an
// administrator can read afterwards what an unattended installation said.
inline constexpr char kTranscriptVariable[] = "INSTMAIN_TRANSCRIPT";

}  // namespace launch
