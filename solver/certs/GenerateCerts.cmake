# Generates the solver's TLS material into OUT (run by the build, never committed):
# the solver's pair and the client's pair (self-signed, CN 127.0.0.1, RSA 4096,
# SHA-256, keys encrypted PKCS#8 with the pass phrases from the environment
# variables VDX_SERVER_PASS and VDX_CLIENT_PASS). The client's certificate is a
# leaf (CA:FALSE, client authentication only): it is trusted as itself and can
# vouch for no other certificate. For the tests only: a foreign client pair
# (RSA 2048, never trusted), and two certificates made with the client's key
# that must be refused: one issued by the client's certificate
# (forged_issued.crt/.key) and one self-signed with the client's key
# (forged_self.crt, key halvexclient.key).
# KEY_COPY receives the solver key, and halvex.ini beside it the key's pass
# phrase, both readable by their owner only.
foreach(_v OPENSSL OUT KEY_COPY)
    if(NOT ${_v})
        message(FATAL_ERROR "GenerateCerts.cmake needs -D${_v}=...")
    endif()
endforeach()
file(MAKE_DIRECTORY "${OUT}")

set(_cnf "${OUT}/leaf.cnf")
file(WRITE "${_cnf}" "[req]\ndistinguished_name = dn\nprompt = no\n[dn]\nCN = 127.0.0.1\n"
    "[client_leaf]\nbasicConstraints = critical, CA:FALSE\nkeyUsage = critical, digitalSignature, keyEncipherment\n"
    "extendedKeyUsage = clientAuth\nsubjectKeyIdentifier = hash\n")

function(_openssl what)
    execute_process(COMMAND "${OPENSSL}" ${ARGN} RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _err)
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "openssl could not make ${what}: ${_err}")
    endif()
endfunction()

function(_make_pair name bits passEnv)
    _openssl("the ${name} pair" req -x509 -newkey "rsa:${bits}" -sha256 -days 3650
             -subj "/CN=127.0.0.1" -keyout "${OUT}/${name}.key" -out "${OUT}/${name}.crt"
             -passout "env:${passEnv}" ${ARGN})
    file(CHMOD "${OUT}/${name}.key" PERMISSIONS OWNER_READ OWNER_WRITE)
endfunction()

_make_pair(halvex 4096 VDX_SERVER_PASS)
_make_pair(halvexclient 4096 VDX_CLIENT_PASS -config "${_cnf}" -extensions client_leaf)
_make_pair(foreign 2048 VDX_CLIENT_PASS)

_openssl("the self-signed forgery" req -x509 -new -key "${OUT}/halvexclient.key" -passin env:VDX_CLIENT_PASS
         -sha256 -days 3650 -config "${_cnf}" -extensions client_leaf -out "${OUT}/forged_self.crt")
_openssl("the issued forgery's request" req -new -newkey rsa:2048 -sha256 -subj "/CN=127.0.0.1"
         -keyout "${OUT}/forged_issued.key" -passout env:VDX_CLIENT_PASS -out "${OUT}/forged_issued.csr")
_openssl("the issued forgery" x509 -req -in "${OUT}/forged_issued.csr" -CA "${OUT}/halvexclient.crt"
         -CAkey "${OUT}/halvexclient.key" -passin env:VDX_CLIENT_PASS -set_serial 2 -days 3650 -sha256
         -extfile "${_cnf}" -extensions client_leaf -out "${OUT}/forged_issued.crt")
file(REMOVE "${OUT}/forged_issued.csr")
file(CHMOD "${OUT}/forged_issued.key" PERMISSIONS OWNER_READ OWNER_WRITE)

get_filename_component(_dir "${KEY_COPY}" DIRECTORY)
file(MAKE_DIRECTORY "${_dir}")
file(COPY_FILE "${OUT}/halvex.key" "${KEY_COPY}")
file(CHMOD "${KEY_COPY}" PERMISSIONS OWNER_READ OWNER_WRITE)
# The pass phrase is a setting of the installed solver, not part of its program.
set(_ini "${_dir}/halvex.ini")
file(REMOVE "${_ini}")
file(TOUCH "${_ini}")
file(CHMOD "${_ini}" PERMISSIONS OWNER_READ OWNER_WRITE)
file(WRITE "${_ini}" "[tls]\nkeyPassPhrase=$ENV{VDX_SERVER_PASS}\n")
file(CHMOD "${_ini}" PERMISSIONS OWNER_READ OWNER_WRITE)
