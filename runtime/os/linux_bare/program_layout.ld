/* The bare program's pages by use, on top of the linker's own layout
   (runtime/os/CMakeLists.txt). A -T script's input patterns come before
   the default layout's, so the sections named here are taken here, not by
   .text or .bss.

   Code: the kernels and line scanners of the instruction sets that only a
   large statement runs (solver/isa/<set>/, found by their namespaces'
   mangled prefixes: align::avx512, align::avx512vbmi2, align::avx2,
   align::sse41) after the read-only data, so that the code and data every
   run executes and reads lie together at the start of the image, on as
   few of the kernel's 64 KiB fault-around windows as their pages allow.
   The portable set, every small statement's, stays with the rest. A set
   not named here is laid out with the rest of the code, as before.

   Zeroed data: after the other statics, which every run writes and which
   lie together after the large buffers that a run may leave untouched,
   come the solver's problem (its lengths and costs first, which every run
   writes, then the strings, of which a short statement writes the start),
   the rows' record and the work block (stdin_blocks.cpp: standard input's
   blocks, then the rows' arrays), of which a small statement uses the
   start. So a run touches the pages of what it writes, in that order, and
   few more. */
SECTIONS
{
  .text.sets :
  {
    *(.text._ZN5align6avx512* .text._ZN5align11avx512vbmi2* .text._ZN5align4avx2* .text._ZN5align5sse41*)
  }
}
INSERT AFTER .rodata;

SECTIONS
{
  .bss.align_run (NOLOAD) :
  {
    *(.bss.align_problem)
    *(.bss.align_rows)
    *(.bss.align_work)
  }
}
INSERT AFTER .bss;
