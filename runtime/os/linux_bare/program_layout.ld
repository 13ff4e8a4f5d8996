/* The bare program's writable data by use, on top of the linker's own
   layout (runtime/os/CMakeLists.txt): the work block (stdin_blocks.cpp)
   after all the other zeroed statics, so that its first bytes lie on the
   page the small statics end on. A -T script's input patterns come before
   the default layout's, so the block is taken here, not by .bss. */
SECTIONS
{
  .bss.align_work (NOLOAD) : { *(.bss.align_work) }
}
INSERT AFTER .bss;
