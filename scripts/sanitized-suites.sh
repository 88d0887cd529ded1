# The suites that scripts/sanitize.sh builds and runs under the sanitizers;
# scripts/test.sh leaves them out of its debug build, so each runs once.
sanitized_suites=(core_tests l10n_tests data_tests network_tests)
