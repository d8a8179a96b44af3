// SPDX-License-Identifier: MIT
// Adds a certificate (PEM) to the machine's trusted roots, as an
// administrator would trust a board's own: the https test under Wine runs
// it in its throwaway prefix. usage: trust_cert.exe CERT.pem
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: trust_cert CERT.pem\n", stderr);
        return 2;
    }
    std::FILE* f = std::fopen(argv[1], "rb");
    if (f == nullptr) {
        std::fprintf(stderr, "trust_cert: cannot read %s\n", argv[1]);
        return 2;
    }
    std::vector<char> pem(1 << 16);
    const DWORD n = static_cast<DWORD>(std::fread(pem.data(), 1, pem.size(), f));
    std::fclose(f);
    DWORD size = 0;
    if (!CryptStringToBinaryA(pem.data(), n, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
        std::fprintf(stderr, "trust_cert: %s is not a PEM certificate\n", argv[1]);
        return 1;
    }
    std::vector<BYTE> der(size);
    CryptStringToBinaryA(pem.data(), n, CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr);
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT");
    if (store == nullptr ||
        !CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size, CERT_STORE_ADD_REPLACE_EXISTING,
                                          nullptr)) {
        std::fprintf(stderr, "trust_cert: the root store took no certificate (error %lu)\n", GetLastError());
        return 1;
    }
    CertCloseStore(store, 0);
    return 0;
}
