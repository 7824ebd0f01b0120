#!/usr/bin/env bash
# Writes the seed corpus of the fuzz targets (fuzz/corpus/<target>/) from the shipped data files
# and the storage and dialog test fixtures. The seeds are committed; run this again only to
# rebuild them. Inputs that once broke a check belong in fuzz/regressions/<target>/ instead.
# The stage codes come from the built rirezur2-solve (SOLVE=path, by default ../build/).
set -euo pipefail
cd "$(dirname "$0")"
data=../data
rm -rf corpus
mkdir -p corpus/stage_set_file corpus/best_file corpus/mydata_file corpus/stage_number corpus/stage_code \
  corpus/resume_file

crlf() { printf '%s\r\n' "$@"; }
repeat() { local n=$1; shift; for ((i = 0; i < n; i++)); do printf '%s' "$@"; done; }
# A MYDATA block of a stage never cleared.
uncleared() { crlf 99,99,0; repeat 99 $'""\r\n'; }

# Stage set files.
cp "$data/MENDATA1.txt" corpus/stage_set_file/shipped-normal
cp "$data/MENDATA2.txt" corpus/stage_set_file/shipped-variant
crlf 1 2 0,1,1,1,1,0 1,1,1,1,1,1 1,2,2,2,1,1 1,1,1,1,1,1 1,1,1,1,1,1 0,1,1,1,1,0 > corpus/stage_set_file/one-stage
printf '1\r\n2,0,1,1,1,1,0,1,1,1,1,1,1,1,2,2,2,1,1,\r\n1,1,1,1,1,1\r\n1,1,1,1,1,1,0\r\n1\r\n1\r\n 1 ,1,0' \
  > corpus/stage_set_file/spread-over-lines
crlf 0 > corpus/stage_set_file/empty-set
crlf 2 1 0,0,0,0,0,0 > corpus/stage_set_file/ends-early
crlf 201 > corpus/stage_set_file/count-above-200
crlf 1 1 0,0,0,0,0,0 0,4,0,0,0,0 0,0,0,0,0,0 0,0,0,0,0,0 0,0,0,0,0,0 0,0,0,0,0,0 > corpus/stage_set_file/code-4
printf '\xef\xbb\xbf1\n3\n1,2,3,0,0,0\n0,0,0,0,0,0\n0,0,0,0,0,0\n0,0,0,0,0,0\n0,0,0,0,0,0\n0,0,0,0,0,0\n' \
  > corpus/stage_set_file/bom-and-lf

# BEST files.
cp "$data/BEST1.txt" corpus/best_file/shipped-normal
cp "$data/BEST2.txt" corpus/best_file/shipped-variant
crlf 2 4,6 2,3 > corpus/best_file/two-stages
crlf 0 > corpus/best_file/empty-set
crlf 5 99,99 x,99 > corpus/best_file/not-a-number
crlf 101 > corpus/best_file/count-above-100
crlf 3 -2147483648,2147483647 0,0 2147483648,1 > corpus/best_file/extremes

# MYDATA files: the first byte is the stage count in force.
count_byte() { printf "\\$(printf '%03o' "$1")"; }
best_count() { head -n 1 "$1" | tr -d '\r'; }
{ count_byte "$(best_count "$data/BEST1.txt")"; cat "$data/MYDATA1.txt"; } > corpus/mydata_file/shipped-normal
{ count_byte "$(best_count "$data/BEST2.txt")"; cat "$data/MYDATA2.txt"; } > corpus/mydata_file/shipped-variant
{ count_byte 2; crlf 1; uncleared; crlf 2,3,1 '"A-CE"' '"F-D"'; } > corpus/mydata_file/two-stages
{ count_byte 2; printf '1\r\n99\r\n99\r\n0\r\n'; repeat 98 '"",'; printf '""\r\n2,3\r\n1,"A-CE","F-D"'; } \
  > corpus/mydata_file/spread-over-lines
{ count_byte 1; crlf 0 100,1,1; repeat 100 $'"A-B"\r\n'; } > corpus/mydata_file/hundred-moves
{ count_byte 1; crlf 0 101,1,1; repeat 101 $'"A-B"\r\n'; } > corpus/mydata_file/moves-above-100
{ count_byte 1; crlf 0 1,1,1 '"A-B"x'; } > corpus/mydata_file/text-after-string
{ count_byte 1; printf '0\r\n99,99,0\r\n""\r\n"'; } > corpus/mydata_file/ends-inside-string
{ count_byte 2; crlf 0 2,2,1 'A-C' ' bare word ' -1,5,0; } > corpus/mydata_file/bare-strings

# Stage numbers: the first byte is the number of stages of the set, then the typed text.
entry() { local name=$1 stages=$2 text=$3; { count_byte "$stages"; printf '%s' "$text"; } > "corpus/stage_number/$name"; }
entry seven 120 7
entry highest 120 120
entry above-highest 120 121
entry zero 120 0
entry negative 120 -3
entry word 120 word
entry empty 120 ''
entry half-down 120 2.5
entry half-up 120 3.5
entry small-fraction 120 0.4
entry digits-then-letters 120 12abc
entry full-width 120 '１２'
entry full-width-blank 40 '　３'
entry exponent 120 1e1
entry huge 120 99999999999
entry huge-exponent 120 1e999
entry leading-blanks 40 '   5'
entry plus-sign 40 +4
entry trailing-point 40 4.
entry point-first 40 .5e1

# Stage codes, as pasted: shipped stages' codes, around them blanks, in lower case, cut, changed,
# of a later version (its check fits), and texts that are no code; and the bytes of a stage.
solve=${SOLVE:-../build/rirezur2-solve}
code() { "$solve" --print-code --mode "$1" --stage "$2" "$data"; }
paste_seed() { printf '%s' "$2" > "corpus/stage_code/$1"; }
normal1=$(code normal 1)
paste_seed normal-1 "$normal1"
paste_seed normal-120 "$(code normal 120)"
paste_seed variant-60 "$(code variant 60)"
paste_seed with-blanks "$(printf ' \r\n%s\r\n\t' "$normal1")"
paste_seed ideographic-spaces "$(printf '\u3000%s\u3000' "$normal1")"
paste_seed lower-case "$(tr 'A-Z' 'a-z' <<<"$normal1")"
paste_seed cut "${normal1:0:21}"
paste_seed changed "${normal1:0:10}X${normal1:11}"
paste_seed blank-inside "${normal1:0:10} ${normal1:10}"
paste_seed later-version RZ2ABCDEFGH4FW
paste_seed words 'a stage code?'
paste_seed empty ''
printf '\001\003\000\001\001\001\001\000\001\001\001\001\001\001\001\002\002\002\001\001\001\001\001\001\001\001\001\001\001\001\001\001\000\001\001\001\001\000' \
  > corpus/stage_code/stage-bytes

# Kept positions, on the stage sets of the check's own game (fuzz/input_checks.cpp): its normal
# stage 1, whose piece A jumps over B to C and goes on over D to E, the same stage as variant
# stage 1, and normal stage 2, its rows turned by three.
stage1() { crlf 3,2,1,2,1,0 2,3,2,3,2,0 1,2,3,2,1,0 0,0,0,0,0,0 0,0,1,0,0,0 0,0,0,0,2,3; }
stage2() { crlf 0,0,0,0,0,0 0,0,1,0,0,0 0,0,0,0,2,3 3,2,1,2,1,0 2,3,2,3,2,0 1,2,3,2,1,0; }
{ crlf 1 1,1; stage1; crlf 0 0; } > corpus/resume_file/start
{ crlf 1 1,1; stage1; crlf 2 0,2 2,4 0; } > corpus/resume_file/a-chain
{ crlf 1 1,1; stage1; crlf 1 0,2 1 2,4; } > corpus/resume_file/a-jump-to-redo
{ crlf 1 2,201; stage1; crlf 1 0,2 0; } > corpus/resume_file/variant
{ crlf 1 1,2; stage2; crlf 0 1 18,20; } > corpus/resume_file/second-stage-redo
{ crlf 1 1,1; stage2; crlf 0 0; } > corpus/resume_file/stage-changed
{ crlf 1 1,3; stage1; crlf 0 0; } > corpus/resume_file/set-shorter
{ crlf 1 1,1; stage1; crlf 1 0,3 0; } > corpus/resume_file/jump-not-allowed
printf '1\n1,1\n' > corpus/resume_file/cut-short
