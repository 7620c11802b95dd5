# Generates the solver's TLS material into OUT (run by the build, never committed):
# the solver's pair and the client's pair (self-signed, CN 127.0.0.1, RSA 4096,
# SHA-256, keys encrypted PKCS#8 with the pass phrases from the environment
# variables VDX_SERVER_PASS and VDX_CLIENT_PASS), and a foreign client pair
# (RSA 2048, never trusted) used only by tests. KEY_COPY receives the solver key.
foreach(_v OPENSSL OUT KEY_COPY)
    if(NOT ${_v})
        message(FATAL_ERROR "GenerateCerts.cmake needs -D${_v}=...")
    endif()
endforeach()
file(MAKE_DIRECTORY "${OUT}")

function(_make_pair name bits passEnv)
    execute_process(
        COMMAND "${OPENSSL}" req -x509 -newkey "rsa:${bits}" -sha256 -days 3650
                -subj "/CN=127.0.0.1" -keyout "${OUT}/${name}.key" -out "${OUT}/${name}.crt"
                -passout "env:${passEnv}"
        RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _err)
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "openssl could not make the ${name} pair: ${_err}")
    endif()
    file(CHMOD "${OUT}/${name}.key" PERMISSIONS OWNER_READ OWNER_WRITE)
endfunction()

_make_pair(halvex 4096 VDX_SERVER_PASS)
_make_pair(halvexclient 4096 VDX_CLIENT_PASS)
_make_pair(foreign 2048 VDX_CLIENT_PASS)

get_filename_component(_dir "${KEY_COPY}" DIRECTORY)
file(MAKE_DIRECTORY "${_dir}")
file(COPY_FILE "${OUT}/halvex.key" "${KEY_COPY}")
file(CHMOD "${KEY_COPY}" PERMISSIONS OWNER_READ OWNER_WRITE)
