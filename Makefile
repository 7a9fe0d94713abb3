# Entry points: make test (the format and configure checks, then every suite: native, tsan,
# windows), make demo (the main job under Wine), make bench (native benchmarks), make fuzz
# (a long run of every fuzz target). Each installs what it needs first.
.PHONY: test demo bench fuzz clean

test:
	@scripts/test.sh

demo:
	@scripts/demo.sh

bench:
	@scripts/bench.sh

fuzz:
	@scripts/fuzz.sh

clean:
	rm -rf build
