/* The bare program's pages by use, on top of the linker's own layout
   (runtime/os/CMakeLists.txt). A -T script's input patterns come before
   the default layout's, so the sections named here are taken here, not by
   .bss.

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
  .bss.align_run (NOLOAD) :
  {
    *(.bss.align_problem)
    *(.bss.align_rows)
    *(.bss.align_work)
  }
}
INSERT AFTER .bss;
