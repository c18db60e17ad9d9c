# velto_add_test_binary(<name> LABEL <label> SOURCES <files...> LIBS <libs...> [NEWDELETE])
# One GoogleTest binary per subsystem, registered with CTest under the subsystem's label.
# With NEWDELETE and VELTO_REPLACE_NEW on, the binary is linked with the engine's global operator
# new/delete, as the Player is; the sanitizer tree (VELTO_REPLACE_NEW off) runs the same tests on the
# C library's allocator under its checks.
# Test code is compiled lightly optimised (the engine it tests keeps its flags), and every test unit
# takes GoogleTest from one precompiled header: together they halve the tests' compile time. With
# VELTO_UNITY_TESTS a binary's sources are compiled several to a unit, which parses the engine's
# headers once a unit: a test file's own names (anonymous namespace, static) must then be unique in
# its binary, and no file may call a helper another file defines by the same name; a file that cannot
# share a unit goes in the list below.
function(velto_test_unit_flags target)
    # -pthread in every unit: some get it from Mono's flags, and the shared header must see the same macros.
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-Og> -pthread)
    # Under the sanitizers the test code is checked unoptimised: its template-heavy units compile in
    # about two fifths of the time they take at -O1 with the checks, and the engine keeps its flags.
    if(VELTO_SANITIZE)
        target_compile_options(${target} PRIVATE -O0)
    endif()
endfunction()

# Test files whose file-local names clash with another file's of their binary, or would take another
# file's helper of the same name in place of their own: each keeps a unit of its own.
set(VELTO_TEST_UNITS_OF_THEIR_OWN
    tests/IMGUI/GUIClipMatrixGLTests.cpp
    tests/IMGUI/GUIDrawGLTests.cpp
    tests/IMGUI/GUITextFieldDrawGLTests.cpp
    tests/Mono/MonoBehaviourLifecycleTests.cpp
    tests/Mono/PlayerRuntimeRunTests.cpp
    tests/Mono/ScriptComponentRuleTests.cpp
    tests/Mono/ScriptingInvocationTests.cpp
    tests/animator/AnimatorComponentTests.cpp
    tests/animator/AnimatorIKTests.cpp
    tests/animator/AvatarPassTests.cpp
    tests/animator/AvatarTests.cpp
    tests/animator/ControllerBlobTests.cpp
    tests/animator/HumanModelTests.cpp
    tests/animator/LayerEvaluationTests.cpp
    tests/animator/OverrideControllerTests.cpp
    tests/animator/SampleAnimationTests.cpp
    tests/animator/SkeletonTests.cpp
    tests/animator/ValueArrayTests.cpp
    tests/bindings/WebCamBindingTests.cpp
    tests/camera/PrePassGLTests.cpp
    tests/camera/ShadowTests.cpp
    tests/core/math/GradientTests.cpp
    tests/core/math/MathTransferTests.cpp
    tests/core/math/ValueTypeTests.cpp
    tests/game/GameReplayFrameTimeTests.cpp
    tests/game/GameReplayTests.cpp
    tests/game/MissionSetsPlayerRunTests.cpp
    tests/game/PlayScreenPlayerRunTests.cpp
    tests/game/SlowFramePlayerRunTests.cpp
    tests/game/TutorialPlayerRunTests.cpp
    tests/game/WorldEffectsPlayerRunTests.cpp
    tests/gfx/state/TextureUnitsGLESTests.cpp
    tests/navigation/LocalWallTests.cpp
    tests/navigation/NavMeshAgentTests.cpp
    tests/navigation/NavMeshClassTests.cpp
    tests/network/MasterServerLateHostTests.cpp
    tests/network/NetworkViewSessionTests.cpp
    tests/network/PeerLowPeerTests.cpp
    tests/network/PeerStrangerTests.cpp
    tests/network/RPCArgumentTests.cpp
    tests/network/ServiceEndpointTests.cpp
    tests/network/StatePackerTests.cpp
    tests/network/StrangerTableTests.cpp
    tests/network/WebDownloadTests.cpp
    tests/network/WireFormatTests.cpp
    tests/objects/PPtrTests.cpp
    tests/physics/JointTests.cpp
    tests/physics/SkinnedClothGLTests.cpp
    tests/physics/WheelColliderTests.cpp
    tests/physics2d/Physics2DTestSupport.cpp
    tests/player/loop/PlayerLoopTests.cpp
    tests/serialize/SceneSettingsStandIn.cpp
    tests/serialize/TypeTreeTests.cpp
    tests/serialize/async/PreloadOperationTests.cpp
    tests/serialize/clone/CloneObjectTests.cpp
    tests/serialize/persistent/PersistentTestSupport.cpp
    tests/serialize/resources/RendererStandIns.cpp
    tests/serialize/resources/UnusedAssetTests.cpp
    tests/services/SocialServicesTests.cpp
    tests/shell/WebRequestTests.cpp
    tests/terrain/PlayerTerrainDropTests.cpp
    tests/terrain/TerrainDataTests.cpp
    tests/terrain/TerrainManagerTests.cpp
    tests/terrain/TreeDatabaseTests.cpp)

# Each other source joins one of six units by a hash of its file name, so that a file added to a
# binary changes only its own unit.
function(velto_unity_groups target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # A fixture in a file's anonymous namespace is still local to that file when the unit includes it.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    foreach(_source ${ARGN})
        get_filename_component(_path ${_source} ABSOLUTE)
        file(RELATIVE_PATH _path ${CMAKE_SOURCE_DIR} ${_path})
        if(_path IN_LIST VELTO_TEST_UNITS_OF_THEIR_OWN)
            continue()
        endif()
        get_filename_component(_file ${_source} NAME)
        string(MD5 _hash "${_file}")
        string(SUBSTRING "${_hash}" 0 4 _prefix)
        math(EXPR _group "0x${_prefix} % 6")
        set_property(SOURCE ${_source} TARGET_DIRECTORY ${target} PROPERTY UNITY_GROUP "unit${_group}")
    endforeach()
endfunction()

function(velto_add_test_binary name)
    cmake_parse_arguments(T "NEWDELETE" "LABEL" "SOURCES;LIBS" ${ARGN})
    if(NOT TARGET velto_test_pch)
        add_library(velto_test_pch OBJECT ${CMAKE_SOURCE_DIR}/tests/support/TestPch.cpp)
        target_link_libraries(velto_test_pch PUBLIC GTest::gtest)
        target_precompile_headers(velto_test_pch PRIVATE <gtest/gtest.h>)
        velto_test_unit_flags(velto_test_pch)
    endif()
    add_library(${name}_obj OBJECT ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
    if(VELTO_SANITIZE MATCHES "thread")
        # The thread sanitizer's suppressions: the GL driver's threads.
        set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp PROPERTIES COMPILE_DEFINITIONS
                                    VELTO_TSAN_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/cmake/tsan.supp")
    endif()
    target_link_libraries(${name}_obj PUBLIC ${T_LIBS} GTest::gtest GTest::gmock)
    target_precompile_headers(${name}_obj REUSE_FROM velto_test_pch)
    velto_test_unit_flags(${name}_obj)
    if(VELTO_UNITY_TESTS)
        velto_unity_groups(${name}_obj ${T_SOURCES})
    endif()

    set(_objects $<TARGET_OBJECTS:${name}_obj>)
    if(T_NEWDELETE AND VELTO_REPLACE_NEW AND TARGET velto_newdelete)
        list(APPEND _objects $<TARGET_OBJECTS:velto_newdelete>)
    endif()
    add_executable(${name} ${_objects})
    target_link_libraries(${name} PRIVATE ${name}_obj)
    gtest_discover_tests(${name} PROPERTIES LABELS ${T_LABEL} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# Gives an existing test or benchmark target the built Data folder's built-in resources file as
# the compile definition DEFINE, and builds that folder before it.
function(velto_use_builtin_resources target define)
    if(NOT TARGET ${target})
        return()
    endif()
    target_compile_definitions(${target} PRIVATE ${define}="${CMAKE_BINARY_DIR}/app/Data/velto default resources")
    if(TARGET content_data)
        add_dependencies(${target} content_data)
    endif()
endfunction()

# velto_add_bench_binary(<name> SOURCES <files...> LIBS <libs...>): one benchmark binary per subsystem,
# built by the "benchmarks" target (make bench), not by the default build.
function(velto_add_bench_binary name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT B_SOURCES)
        return()
    endif()
    if(NOT TARGET benchmarks)
        add_custom_target(benchmarks)
    endif()
    add_executable(${name} EXCLUDE_FROM_ALL ${B_SOURCES} ${CMAKE_SOURCE_DIR}/bench/support/BenchMain.cpp)
    add_dependencies(benchmarks ${name})
    target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

# A build step whose output goes to a log file beside its outputs, shown only when it fails:
#   COMMAND sh ${VELTO_QUIET_STEP} LOG $<TARGET_FILE:tool> ARGUMENTS...
set(VELTO_QUIET_STEP ${CMAKE_SOURCE_DIR}/cmake/quiet-step.sh)

# velto_add_fuzz_target(<name> SOURCES <files...> LIBS <libs...> CORPUS <dirs...> LABEL <label>
#                       [RUN_ARGS <libFuzzer options...>])
# The target defines LLVMFuzzerTestOneInput. Every build links it with a replay main and
# registers a CTest case that feeds it the seed corpus folders (made by the build, or committed
# like the inputs that once failed); with VELTO_FUZZ on (clang) a real libFuzzer binary <name> is
# built beside it, with a short run of it from the corpus (CTest case fuzz_run.<name>, label
# fuzz_run, which `make fuzz` runs) so that a target that cannot fuzz fails there.
set(VELTO_FUZZ_RUNS 6000 CACHE STRING "Inputs each short libFuzzer run of `make fuzz` executes")
function(velto_add_fuzz_target name)
    cmake_parse_arguments(F "" "LABEL" "SOURCES;LIBS;CORPUS;RUN_ARGS" ${ARGN})
    add_executable(${name}_replay ${F_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/FuzzReplayMain.cpp)
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
    add_test(NAME fuzz_replay.${name} COMMAND ${name}_replay ${F_CORPUS})
    set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS "${F_LABEL}")
    if(VELTO_FUZZ)
        add_executable(${name} ${F_SOURCES})
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_libraries(${name} PRIVATE ${F_LIBS})
        add_test(NAME fuzz_run.${name}
                 COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/fuzz-run.sh ${CMAKE_CURRENT_BINARY_DIR}/${name}-found
                         $<TARGET_FILE:${name}> -runs=${VELTO_FUZZ_RUNS} ${F_RUN_ARGS} ${F_CORPUS})
        set_tests_properties(fuzz_run.${name} PROPERTIES LABELS fuzz_run)
    endif()
endfunction()

# velto_add_subsystem_library(<name> [LIBS <libs...>]): one static library from every .cpp/.c
# under the current source folder. An empty folder gives an interface library so that
# dependents can link it before its first source lands.
function(velto_add_subsystem_library name)
    cmake_parse_arguments(L "" "" "LIBS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    foreach(_re ${L_EXCLUDE})
        list(FILTER _sources EXCLUDE REGEX "${_re}")
    endforeach()
    if(_sources)
        add_library(${name} STATIC ${_sources})
        target_link_libraries(${name} PUBLIC ${L_LIBS})
    else()
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE ${L_LIBS})
    endif()
endfunction()

# velto_add_subsystem_tests(<name> LABEL <label> LIBS <libs...>): the subsystem's test binary from
# every .cpp under the current folder except fuzz/ (fuzz targets register themselves).
function(velto_add_subsystem_tests name)
    cmake_parse_arguments(T "" "LABEL" "LIBS" ${ARGN})
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER _sources EXCLUDE REGEX "/fuzz/")
    if(_sources)
        velto_add_test_binary(${name} LABEL ${T_LABEL} SOURCES ${_sources} LIBS ${T_LIBS} NEWDELETE)
    endif()
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/CMakeLists.txt)
        add_subdirectory(fuzz)
    endif()
endfunction()

# The embedded scripting runtime: the compile flags of Mono's pkg-config file, linked against
# its non-moving Boehm build (which ships no pkg-config file of its own).
function(velto_find_mono)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(VELTO_MONO_PC REQUIRED mono-2)
    find_library(VELTO_MONOBOEHM_LIBRARY NAMES monoboehm-2.0 REQUIRED)
    find_program(VELTO_MCS mcs REQUIRED)
    add_library(velto_mono INTERFACE)
    target_include_directories(velto_mono SYSTEM INTERFACE ${VELTO_MONO_PC_INCLUDE_DIRS})
    target_compile_options(velto_mono INTERFACE ${VELTO_MONO_PC_CFLAGS_OTHER})
    target_link_libraries(velto_mono INTERFACE ${VELTO_MONOBOEHM_LIBRARY} Threads::Threads m)
    set(VELTO_MCS ${VELTO_MCS} PARENT_SCOPE)
endfunction()

# velto_add_managed_assembly(<name> OUTPUT_DIR <dir> SOURCE_DIR <dir> [REFERENCES <name...>]
#                            [SYSTEM_REFERENCES <file.dll...>] [OUTPUT_NAME <file>] [DEFINES <symbol...>])
# Compiles every .cs under SOURCE_DIR with one mcs call into OUTPUT_DIR/<name>.dll (or <file>.dll, for a
# second build of one assembly with other DEFINES) against the
# 4.x profile (mscorlib, System, System.Core, and SYSTEM_REFERENCES of the profile). REFERENCES name
# other managed assemblies built here; the target managed_<name> builds with ALL. Each gets its symbol file (<name>.dll.mdb) beside
# it, with source paths relative to the source root, so script stack frames carry file and line.
function(velto_add_managed_assembly name)
    cmake_parse_arguments(A "" "OUTPUT_DIR;SOURCE_DIR;OUTPUT_NAME" "REFERENCES;SOURCES;SYSTEM_REFERENCES;DEFINES" ${ARGN})
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${A_SOURCE_DIR}/*.cs)
    list(SORT _sources)
    list(APPEND _sources ${A_SOURCES})
    if(NOT A_OUTPUT_NAME)
        set(A_OUTPUT_NAME ${name})
    endif()
    set(_out ${A_OUTPUT_DIR}/${A_OUTPUT_NAME}.dll)
    set(_refs)
    foreach(_define ${A_DEFINES})
        list(APPEND _refs -define:${_define})
    endforeach()
    set(_deps)
    foreach(_lib ${A_SYSTEM_REFERENCES})
        list(APPEND _refs -r:${_lib})
    endforeach()
    foreach(_ref ${A_REFERENCES})
        get_property(_ref_file GLOBAL PROPERTY VELTO_MANAGED_${_ref}_FILE)
        if(NOT _ref_file)
            message(FATAL_ERROR "managed assembly ${name}: reference ${_ref} is not defined yet")
        endif()
        list(APPEND _refs -r:${_ref_file})
        list(APPEND _deps ${_ref_file} managed_${_ref})
    endforeach()
    add_custom_command(OUTPUT ${_out}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${A_OUTPUT_DIR}
                       COMMAND ${VELTO_MCS} -nologo -target:library -optimize+ -debug -pathmap:${CMAKE_SOURCE_DIR}=.
                               -warnaserror+
                               -r:System.dll -r:System.Core.dll ${_refs} -out:${_out} ${_sources}
                       DEPENDS ${_sources} ${_deps}
                       COMMENT "Compiling managed assembly ${name}.dll"
                       VERBATIM)
    add_custom_target(managed_${name} ALL DEPENDS ${_out})
    set_property(GLOBAL PROPERTY VELTO_MANAGED_${name}_FILE ${_out})
    set_property(GLOBAL APPEND PROPERTY VELTO_MANAGED_ASSEMBLIES ${name})
endfunction()

# velto_add_managed_test_suite(<label> MODULES <assembly...> [LIBS <lib...>] [SOURCES <file.cs...>])
# A script library's tests: every folder managed/<Name>/ beside the calling CMakeLists becomes the test
# assembly <Name>.dll (against MODULES, with tests/Mono/shared/CheckTable.cs and SOURCES) in the suite's
# Data/Managed, beside copies of MODULES; the *.cpp files there become the test binary <label>_tests, which
# loads MODULES then the test assemblies in that order through the Mono tests' scripting environment.
function(velto_add_managed_test_suite label)
    cmake_parse_arguments(A "" "" "MODULES;LIBS;SOURCES" ${ARGN})
    set(_data_dir ${CMAKE_CURRENT_BINARY_DIR}/Data)
    set(_managed_dir ${_data_dir}/Managed)
    set(_assemblies)
    set(_targets)
    foreach(_module ${A_MODULES})
        get_property(_dll GLOBAL PROPERTY VELTO_MANAGED_${_module}_FILE)
        get_filename_component(_file ${_dll} NAME)
        add_custom_command(OUTPUT ${_managed_dir}/${_file}
                           COMMAND ${CMAKE_COMMAND} -E make_directory ${_managed_dir}
                           COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_dll} ${_managed_dir}/${_file}
                           DEPENDS ${_dll} managed_${_module}
                           COMMENT "Copying ${_file} into the ${label} test Data folder"
                           VERBATIM)
        add_custom_target(${label}_test_${_module} ALL DEPENDS ${_managed_dir}/${_file})
        list(APPEND _targets ${label}_test_${_module})
        if(NOT _module STREQUAL "VeltoEngine")
            list(APPEND _assemblies "${_file}")
        endif()
    endforeach()

    file(GLOB _managed_dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/managed/*)
    list(SORT _managed_dirs)
    foreach(_dir ${_managed_dirs})
        if(IS_DIRECTORY ${_dir})
            get_filename_component(_name ${_dir} NAME)
            velto_add_managed_assembly(${_name} OUTPUT_DIR ${_managed_dir} SOURCE_DIR ${_dir}
                                       REFERENCES ${A_MODULES}
                                       SOURCES ${CMAKE_SOURCE_DIR}/tests/Mono/shared/CheckTable.cs ${A_SOURCES})
            list(APPEND _assemblies "${_name}.dll")
            list(APPEND _targets managed_${_name})
        endif()
    endforeach()

    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    set(_libs velto_Mono velto_player velto_contentbuilder velto_serialize velto_objects velto_core ${A_LIBS})
    if(TARGET velto_bindings)
        list(APPEND _libs velto_bindings)
    endif()
    velto_add_test_binary(${label}_tests LABEL ${label}
                          SOURCES ${_sources}
                                  ${CMAKE_SOURCE_DIR}/tests/Mono/support/ScriptingTestEnvironment.cpp
                                  ${CMAKE_SOURCE_DIR}/tests/Mono/support/ManagedCheckGroup.cpp
                          LIBS ${_libs})
    string(REPLACE ";" "," _assembly_list "${_assemblies}")
    target_compile_definitions(${label}_tests_obj PRIVATE
        VELTO_MONO_TEST_DATA_DIR="${_data_dir}"
        VELTO_MONO_TEST_MANAGED_DIR="${_managed_dir}"
        VELTO_MONO_TEST_ASSEMBLIES="${_assembly_list}")
    add_dependencies(${label}_tests_obj ${_targets})
endfunction()
