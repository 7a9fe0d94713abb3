# Entry points: make test (every test, both builds), make demo (the main job under Wine),
# make bench (native benchmarks). Each installs what it needs first.
.PHONY: test demo bench clean

test:
	@scripts/test.sh

demo:
	@scripts/demo.sh

bench:
	@scripts/bench.sh

clean:
	rm -rf build
