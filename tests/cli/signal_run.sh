#!/bin/sh
# Runs "$ZUB" on a program whose standard input stays open and empty, waits
# until the program has printed the word READY, sends it each of the
# signals given (waiting for WORD before each later one, given as SIG:WORD),
# then prints the exit status, the program's output and its messages.
# usage: signal_run.sh PROGRAM READY SIG [SIG:WORD ...] [-- ZUB-OPTIONS]
prog=$1 ready=$2
shift 2
sigs=
while [ $# -gt 0 ] && [ "$1" != "--" ]; do sigs="$sigs $1"; shift; done
[ "$1" = "--" ] && shift
rm -f stdin.fifo out.txt err.txt
mkfifo stdin.fifo
exec 3<>stdin.fifo
"$ZUB" "$@" "$prog" <&3 >out.txt 2>err.txt &
pid=$!
await() {
  i=0
  until grep -q "$1" out.txt 2>/dev/null; do
    i=$((i + 1))
    [ $i -gt 400 ] && break
    sleep 0.02
  done
  sleep 0.2  # let the program reach its blocking read or wait
}
await "$ready"
for s in $sigs; do
  case $s in *:*) await "${s#*:}"; s=${s%%:*} ;; esac
  kill -"$s" $pid 2>/dev/null
done
wait $pid 2>/dev/null  # the shell would report a killed job
echo "status $?"
cat out.txt err.txt
