// thunk.S -- register-convention entries into the C++ built-in handlers, and
// the call from C++ into a compiled brain.
//
// Brain code calls builtin_entries + 32 * index with arguments in EAX, EBX,
// ECX, EDX, ESI and the slot in EDI. Each entry is its row's own: it passes
// the registers as (EDI, EAX, EBX, ECX, EDX, ESI) on a 16-byte aligned stack
// straight to the handler its row holds (BUILTINS[index].handler, or
// BRAIN_ROUTINES[index - 342] for the engine routines) and returns its result
// in EAX. EDI, EBP and the stack come back as they were (cdecl keeps EBX,
// ESI, EDI, EBP).

#define ROWS 342                /* table rows; the engine routines follow */
#define ROUTINES 4
#define ROW_BYTES 36            /* descriptor 32, handler 4 */

        .macro  entry handler
        push    %ebp
        mov     %esp, %ebp
        and     $-16, %esp
        sub     $8, %esp                // 8 + 6 pushes = 32: aligned at the call
        push    %esi                    // a5
        push    %edx                    // a4
        push    %ecx                    // a3
        push    %ebx                    // a2
        push    %eax                    // a1
        push    %edi                    // self
        call    *\handler
        leave
        ret
        .balign 32, 0xcc
        .endm

        .text
        .globl  builtin_entries
        .balign 32
builtin_entries:
        .set    row, 0
        .rept   ROWS
        entry   (BUILTINS + ROW_BYTES * row + 32)
        .set    row, row + 1
        .endr
        .set    routine, 0
        .rept   ROUTINES
        entry   (BRAIN_ROUTINES + 4 * routine)
        .set    routine, routine + 1
        .endr
        .globl  builtin_entries_end
builtin_entries_end:

// void brain_enter(int32_t* slot, uint32_t entry, uint32_t* frame): saves
// every register, keeps its frame address in *frame, sets EDI to the slot,
// aligns the stack to 16 and calls the brain. The watchdog stops a brain by
// going on at brain_enter_resume with EBP = that frame.
        .globl  brain_enter
        .globl  brain_enter_resume
brain_enter:
        push    %ebp
        mov     %esp, %ebp
        pushal
        mov     16(%ebp), %ecx
        mov     %ebp, (%ecx)
        mov     8(%ebp), %edi
        mov     12(%ebp), %eax
        and     $-16, %esp
        call    *%eax
brain_enter_resume:
        lea     -32(%ebp), %esp
        popal
        pop     %ebp
        ret

        .section .note.GNU-stack,"",@progbits
