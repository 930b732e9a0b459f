// thunk.S -- register-convention entries into the C++ built-in handlers, and
// the call from C++ into a compiled brain.
//
// Brain code calls builtin_entries + 16 * index with arguments in EAX, EBX,
// ECX, EDX, ESI and the slot in EDI. Each entry pushes its index and jumps to
// one common part that calls builtin_dispatch(index, EDI, EAX, EBX, ECX, EDX,
// ESI) on a 16-byte aligned stack and returns its result in EAX. EDI, EBP and
// the stack come back as they were (cdecl keeps EBX, ESI, EDI, EBP).

#define ENTRY_COUNT (342 + 4)   /* table rows + engine routines */

        .text
        .globl  builtin_entries
        .balign 16
builtin_entries:
        .set    row, 0
        .rept   ENTRY_COUNT
        pushl   $row                    // 68 imm32
        jmp     builtin_common          // E9 rel32
        .balign 16, 0xcc
        .set    row, row + 1
        .endr
        .globl  builtin_entries_end
builtin_entries_end:

builtin_common:
        push    %ebp
        mov     %esp, %ebp
        and     $-16, %esp
        sub     $4, %esp                // 4 + 7 pushes = 32: aligned at the call
        push    %esi                    // a5
        push    %edx                    // a4
        push    %ecx                    // a3
        push    %ebx                    // a2
        push    %eax                    // a1
        push    %edi                    // self
        pushl   4(%ebp)                 // index pushed by the entry
        call    builtin_dispatch
        mov     %ebp, %esp
        pop     %ebp
        lea     4(%esp), %esp           // drop the index
        ret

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
