#!/usr/bin/env bash
# Prints the cores this process may run on (of the machine's) and the load average, the
# setting every benchmark figure is recorded with.
echo "cores: $(nproc) of $(nproc --all), load average: $(cut -d' ' -f1-3 /proc/loadavg)"
