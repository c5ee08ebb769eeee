# Sourced by CI's checked runs: configures a clang build folder. The sanitizer run and the fuzz
# run share one AddressSanitizer and UndefinedBehaviorSanitizer build, so its options live here
# once: a folder configured twice with different options would be rebuilt from scratch.
# MONOVUE_DEBUG_INFO (full or lines) sets how much debug information it carries, MONOVUE_OPTIMIZE
# (full or light) how hard clang optimises, MONOVUE_PRECOMPILED_HEADERS (ON or OFF) whether the
# sanitizer builds' targets precompile their common headers (cmake/PrecompiledHeaders.cmake), and
# MONOVUE_UNITY_BUILD (ON or OFF) whether they compile their files in batches
# (cmake/UnityBuild.cmake), and MONOVUE_UNITY_PRODUCT_GROUPS (ON or OFF) whether such a build
# batches the product's libraries too, as cmake/UnityGroups.cmake groups them. All are off unless
# asked for, as CI does: a person's build keeps compiling each file alone, which shows a file that
# misses an include or a name of its own.

# configure_clang_build <folder> <sanitizers> [cmake options...]
configure_clang_build() {
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DMONOVUE_SANITIZE="$2" -DMONOVUE_DEBUG_INFO="${MONOVUE_DEBUG_INFO:-full}" \
    -DMONOVUE_OPTIMIZE="${MONOVUE_OPTIMIZE:-full}" -DMONOVUE_PRECOMPILED_HEADERS="${MONOVUE_PRECOMPILED_HEADERS:-OFF}" \
    -DMONOVUE_UNITY_BUILD="${MONOVUE_UNITY_BUILD:-OFF}" \
    -DMONOVUE_UNITY_PRODUCT_GROUPS="${MONOVUE_UNITY_PRODUCT_GROUPS:-OFF}" "${@:3}" >/dev/null
}

# The tests and the fuzz targets under AddressSanitizer and UndefinedBehaviorSanitizer, in
# build-asan; every library carries the coverage libFuzzer follows.
asan_build=build-asan
configure_asan_build() {
  configure_clang_build "$asan_build" "address;undefined" -DMONOVUE_FUZZ=ON
}

# A sanitizer's first finding ends the program, so the test that made it fails.
export_sanitizer_options() {
  export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_string_checks=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
}
