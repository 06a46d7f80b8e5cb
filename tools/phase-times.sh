# Sourced by tools/test and .ci/run. phase_start marks the start of a step;
# phase_took says how long it took: on the wall clock, in processor seconds
# (the user and system time of every process the script waited for, their
# own children included) and with the load average at its end. On a machine
# busy with other work the wall time of a step says little; its processor
# time compares with the same step's in another run.

# The processor time, in clock ticks, of the children the calling shell has
# waited for. /proc/$$ is the calling shell's own even from a subshell; its
# fields after the command name start at the state, so cutime and cstime
# are 14 and 15.
_phase_cpu() {
  awk '{ sub(/^.*\) /, ""); print $14 + $15 }' "/proc/$$/stat"
}

phase_start() {
  phase_wall=$(date +%s)
  phase_cpu=$(_phase_cpu)
}

phase_took() {
  echo "$(( $(date +%s) - phase_wall )) s, $(( ($(_phase_cpu) - phase_cpu) / $(getconf CLK_TCK) )) processor s, load $(cut -d' ' -f1-3 /proc/loadavg)"
}
