-- The demo's rows agree with one another, whatever the blocks before wrote
-- (run last, after the schemes got their doors): generators stand past the
-- keys and pass numbers written by hand, a guest card issued again was
-- returned first, and an issued vehicle card opens its scheme's doors.
-- Format: a statement ends with a line that holds only "@".
execute block as
  declare m integer;
begin
  -- Requests and regular visitors share one generator.
  select max(N) from (select N from BP_REQUEST union all select N from VISITORS) into :m;
  if (m > gen_id(GEN_BPReq, 0)) then m = gen_id(GEN_BPReq, m - gen_id(GEN_BPReq, 0));
  -- Guest paper passes: "NoCard" rows with the number as CARDCODE.
  select max(CARDCODE) from CARDLOG where CARDNUM = 'NoCard' into :m;
  if (m > gen_id(GEN_BP_NUM, 0)) then m = gen_id(GEN_BP_NUM, m - gen_id(GEN_BP_NUM, 0));
  -- Vehicle paper passes.
  select max(cast(NUMBER_ as integer)) from CARDLOG_AUTO where TP = '0' into :m;
  if (m > gen_id(GEN_AUTO_BP_NUM, 0)) then m = gen_id(GEN_AUTO_BP_NUM, m - gen_id(GEN_AUTO_BP_NUM, 0));
end
@
-- A guest card issued again was handed back five minutes before.
update CARDLOG c set
  DT_RETURN = (select min(n.DT) from CARDLOG n where n.CARDNUM <> 'NoCard' and n.CARDCODE = c.CARDCODE and n.DT > c.DT) - 5 / 1440.0,
  FIO_OPER_RETURN = 'Васильева Е.П.'
where c.DT_RETURN is null and c.CARDNUM <> 'NoCard'
  and exists (select 1 from CARDLOG n where n.CARDNUM <> 'NoCard' and n.CARDCODE = c.CARDCODE and n.DT > c.DT)
@
-- An issued vehicle card opens the doors of its scheme (H_PHONE).
insert into CLIDOORACCESS (CLI_N, DOORS)
  select c.N, s.DOORS from CLITAB c
    join CLITYPES t on t.CLI_KIND = c.CLI_KIND and t.INDICATION = '3'
    join SCHEME_KPP s on s.NAME = c.H_PHONE
  where c.F_NAME <> 'Свободная карта' and s.DOORS is not null
    and not exists (select 1 from CLIDOORACCESS a where a.CLI_N = c.N)
@
