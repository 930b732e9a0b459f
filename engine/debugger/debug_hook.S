// debug_hook.S -- the slow part of the brain line hook and the flag the
// line stub tests. The stub (brain/linemap.cpp) jumps here with EAX = the
// line number and EDI = the running slot; every register comes back as it
// was, so the brain goes on as if nothing happened.

        .data
        .globl  DEBUG_HOOK_FLAG
DEBUG_HOOK_FLAG:
        .byte   0

        .text
        .globl  debug_line_slow
debug_line_slow:
        pushal
        push    %ebp
        mov     %esp, %ebp
        and     $-16, %esp
        sub     $8, %esp
        push    %edi                    // slot
        push    %eax                    // line
        call    debug_line_stop
        mov     %ebp, %esp
        pop     %ebp
        popal
        ret

        .section .note.GNU-stack,"",@progbits
