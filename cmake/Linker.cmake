# Links the Linux builds with lld where it is installed: the sanitizer builds' programs are some
# 50 MB each, and GNU ld spends two to three times lld's CPU time on every one of them. Without
# lld the compiler's default linker links as before; MONOVUE_LLD=OFF keeps the default linker.
# (The Windows builds keep mingw-w64's own linker.)
option(MONOVUE_LLD "Link with lld when it is installed (Linux builds)" ON)
if(MONOVUE_LLD AND NOT WIN32)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld MONOVUE_HAVE_LLD)
  if(MONOVUE_HAVE_LLD)
    # lld also takes a definition from an archive met earlier on the line, where GNU ld searches
    # only the ones after the reference. C++20 makes every file instantiate std::string's members,
    # so a reference from a prebuilt library (GoogleTest) to one of them would pull in whichever
    # of our archives' members came first - the program's startup code into a test that never
    # starts it, undefined user-interface calls and all. Naming the standard library ahead of the
    # archives resolves those references to it, as GNU ld does, and each program keeps exactly
    # the archive members GNU ld gives it.
    add_link_options(-fuse-ld=lld "$<$<LINK_LANGUAGE:CXX>:LINKER:-lstdc++>")
  endif()
endif()
