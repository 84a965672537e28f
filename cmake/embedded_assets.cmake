# lexorb_embed_assets(TARGET <name> ROOT <dir>)
#
# Compiles every file below ROOT into TARGET with the assembler's .incbin, which embeds
# megabytes in milliseconds, and generates the lookup table behind zelkor::assets::find.
function(lexorb_embed_assets)
    cmake_parse_arguments(E "" "TARGET;ROOT" "" ${ARGN})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${E_ROOT}/*)
    list(FILTER files EXCLUDE REGEX "(/\\.|\\.md$|CMakeLists\\.txt$)")
    list(SORT files)
    set(asm "\t.section .rodata\n")
    set(table "")
    set(index 0)
    foreach(f IN LISTS files)
        file(RELATIVE_PATH rel ${E_ROOT} ${f})
        string(APPEND asm "\t.balign 16\n\t.globl lexorb_asset_${index}_begin\n"
            "lexorb_asset_${index}_begin:\n\t.incbin \"${f}\"\n"
            "\t.globl lexorb_asset_${index}_end\nlexorb_asset_${index}_end:\n\t.byte 0\n")
        string(APPEND decls "extern \"C\" const unsigned char lexorb_asset_${index}_begin[];\n"
            "extern \"C\" const unsigned char lexorb_asset_${index}_end[];\n")
        string(APPEND table "    {\"${rel}\", lexorb_asset_${index}_begin, lexorb_asset_${index}_end},\n")
        math(EXPR index "${index} + 1")
    endforeach()
    string(APPEND asm "\t.section .note.GNU-stack,\"\",@progbits\n")
    set(out ${CMAKE_CURRENT_BINARY_DIR}/generated)
    file(MAKE_DIRECTORY ${out})
    file(CONFIGURE OUTPUT ${out}/assets_blob.S CONTENT "${asm}")
    file(CONFIGURE OUTPUT ${out}/assets_table.cpp CONTENT
"#include \"zelkor/zelkor_assets/embedded_assets.h\"
${decls}
namespace zelkor::assets::detail {
const AssetEntry ASSET_TABLE[] = {
${table}    {nullptr, nullptr, nullptr},
};
}  // namespace zelkor::assets::detail
")
    set_source_files_properties(${out}/assets_blob.S PROPERTIES OBJECT_DEPENDS "${files}")
    target_sources(${E_TARGET} PRIVATE ${out}/assets_blob.S ${out}/assets_table.cpp)
endfunction()
