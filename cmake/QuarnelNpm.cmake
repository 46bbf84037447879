# quarnel_npm_install(<package dir> <out var>)
# Installs the npm packages pinned by <package dir>/package-lock.json into the build tree at
# configure time (npm ci, no install scripts) and sets <out var> to their node_modules folder.
# Runs again only when the lockfile changes, so later builds need no network.
function(quarnel_npm_install package_dir out_var)
    find_program(QUARNEL_NPM NAMES npm npm.cmd REQUIRED)
    set(work_dir "${CMAKE_BINARY_DIR}/npm")
    file(SHA256 "${package_dir}/package-lock.json" lock_hash)
    set(stamp "${work_dir}/installed.stamp")
    set(installed_hash "")
    if(EXISTS "${stamp}")
        file(READ "${stamp}" installed_hash)
    endif()
    if(NOT installed_hash STREQUAL lock_hash OR NOT EXISTS "${work_dir}/node_modules")
        message(STATUS "Installing pinned npm packages into ${work_dir}")
        file(MAKE_DIRECTORY "${work_dir}")
        file(COPY "${package_dir}/package.json" "${package_dir}/package-lock.json" DESTINATION "${work_dir}")
        execute_process(
            COMMAND "${QUARNEL_NPM}" ci --ignore-scripts --no-audit --no-fund --loglevel=error
            WORKING_DIRECTORY "${work_dir}"
            RESULT_VARIABLE npm_result
            OUTPUT_VARIABLE npm_output
            ERROR_VARIABLE npm_output)
        if(NOT npm_result EQUAL 0)
            message(FATAL_ERROR "npm ci failed in ${work_dir}:\n${npm_output}")
        endif()
        file(WRITE "${stamp}" "${lock_hash}")
    endif()
    set(${out_var} "${work_dir}/node_modules" PARENT_SCOPE)
    # A changed lockfile re-runs the configure step.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${package_dir}/package-lock.json")
endfunction()
