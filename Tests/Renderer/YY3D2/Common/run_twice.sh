#!/bin/sh
# Starts two processes of one test program at once and answers 0 only when both pass: tests that
# keep their files to themselves cannot disturb each other. Usage: run_twice.sh <program>
program=$1
folder=$(mktemp -d) || exit 1
trap 'rm -rf "$folder"' EXIT
"$program" --gtest_brief=1 > "$folder/first" 2>&1 &
first=$!
"$program" --gtest_brief=1 > "$folder/second" 2>&1 &
second=$!
status=0
wait "$first" || { echo "the first process failed:"; cat "$folder/first"; status=1; }
wait "$second" || { echo "the second process failed:"; cat "$folder/second"; status=1; }
exit $status
