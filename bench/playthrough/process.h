// Fresh processes of this program timed from their spawn to their first drawn frame (the game's first
// run, a later run, the drawing stack alone: the floor the game's memory is measured against), and
// this process's memory.
#pragma once

#include <string>
#include <vector>

#include "host/program.h"

namespace playthrough {

/// The peak resident memory of this process (the resource usage: it counts from the first exec).
long peak_kb();
/// The peak resident memory of this process image, from /proc (unlike the resource usage, it starts
/// afresh when a program is executed, so a child started by this one reports its own).
long image_peak_kb();
double resident_mib();

/// The child modes (--floor, --first-frame): each prints its peak memory and the time from its spawn
/// (`spawned_ns`, -1 when run by hand) to its first frame.
int run_floor(long long spawned_ns);
int run_first_frame(long long spawned_ns, const std::string& data);

/// The game launched as the playthrough launches it, into the store of `data`.
bool launch_session(host::Session& session, const std::string& data);
host::Options session_options(const std::string& data);
/// A fresh data folder for the run's store and pictures (empty when none could be made).
std::string make_data_dir();

/// The first frames of fresh processes, from their spawn: the game's first run (an empty data folder),
/// a later run (a folder a run has used) and the floor, in turns.
struct StartFigures {
    std::vector<double> first_run, later_run, floor;
    long floor_kb = -1;
};

/// `turns` of each kind, in turns.
StartFigures measure_starts(int turns);
/// "median M ms (from A to B)" of `v`.
std::string median_range(std::vector<double> v);

}  // namespace playthrough
